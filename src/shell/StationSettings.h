#pragma once

struct StationSettings {
};
