#pragma once

struct UserTable {
};
