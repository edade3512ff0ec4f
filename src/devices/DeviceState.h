#pragma once

struct DeviceState {
};
