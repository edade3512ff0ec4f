#pragma once

struct DisplayState {
};
