#pragma once

struct ArchiveState {
};
