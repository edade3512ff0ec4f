#pragma once
#include "comm/CommandTable.h"

namespace comm {

// The table entry of a framed code with the standard time-out unless given: its builder and
// its decoder (none: the default decoder's decimal dump).
inline CommandSpec FramedCode(QByteArray code, Builder build, Decoder decode = {},
                              TimeoutClass timeout = TimeoutClass::Standard) {
    CommandSpec spec;
    spec.code = std::move(code);
    spec.timeout = timeout;
    spec.build = std::move(build);
    spec.decode = std::move(decode);
    return spec;
}

// The entry with what a served probe's value leaves in the code's replies (CommandSpec::served).
inline CommandSpec WithServedAnswer(CommandSpec spec, ServedAnswer served) {
    spec.served = std::move(served);
    return spec;
}

}  // namespace comm
