// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/FrameParser.h"

namespace civsim {

namespace {
constexpr quint8 kPreamble = 0xFE;
constexpr quint8 kEnd = 0xFD;
}  // namespace

void FrameParser::reset()
{
    fState = State::Idle;
    fFrame = {};
}

// Three states: Idle skips every byte up to an FE, Preamble counts FE bytes, and Body collects
// bytes up to FD. Each call consumes one byte and returns a frame only on the FD that ends one.
std::optional<ReceivedFrame> FrameParser::feed(quint8 byte)
{
    switch (fState) {
    case State::Idle:
        if (byte == kPreamble) {
            fFrame = {};
            fFrame.raw.append(char(byte));
            fFrame.leadingFe = 1;
            fState = State::Preamble;
        }
        return std::nullopt;

    case State::Preamble:
        if (byte == kPreamble) {
            ++fFrame.leadingFe;
            // leadingFe keeps counting, but raw stops growing at kMaxLeading, so a long preamble
            // cannot grow raw without bound.
            if (fFrame.raw.size() < kMaxLeading)
                fFrame.raw.append(char(byte));
            return std::nullopt;
        }
        // A frame needs at least two FE and then a byte other than FD to start its body; FE FD is
        // dropped.
        if (fFrame.leadingFe < 2 || byte == kEnd) {
            // A lone FE, or a preamble with nothing in it: not a frame.
            reset();
            return std::nullopt;
        }
        fFrame.raw.append(char(byte));
        fFrame.body.append(char(byte));
        fState = State::Body;
        return std::nullopt;

    case State::Body:
        if (byte == kEnd) {
            fFrame.raw.append(char(byte));
            ReceivedFrame done = std::move(fFrame);
            reset();
            return done;
        }
        if (byte == kPreamble) {
            // The frame broke off: this FE begins the next one.
            reset();
            // After reset the state is Idle, so this recursion runs once and starts a new preamble
            // with the FE it holds.
            return feed(byte);
        }
        // A body that reaches kMaxBody is dropped whole. The bytes that follow are skipped in Idle
        // until the next FE.
        if (fFrame.body.size() >= kMaxBody) {
            reset();
            return std::nullopt;
        }
        fFrame.raw.append(char(byte));
        fFrame.body.append(char(byte));
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace civsim
