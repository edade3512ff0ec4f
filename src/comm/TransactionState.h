#pragma once

struct TransactionState {
};
