/*
 * Assignment emits changed only when the value actually flips.
 */
#include "cycle/PauseFlag.h"

PauseFlag& PauseFlag::operator=(bool paused) {
    if (paused == paused_) return *this;
    paused_ = paused;
    emit changed(paused);
    return *this;
}
