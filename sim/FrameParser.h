// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Cuts a received byte stream into frames: FE FE (or more FE) dest src cmd ... FD.
// Bytes outside a frame are skipped; an FE inside a frame starts a new one, as a
// collision on the bus would; a frame that runs past the bound is dropped.
#include <QByteArray>

#include <optional>

namespace civsim {

struct ReceivedFrame {
    QByteArray raw;     // as received, leading FE bytes included (at most kMaxLeading kept)
    int leadingFe = 0;  // how many FE bytes came before the address, however many were kept
    QByteArray body;    // dest, src, cmd, sub-command and data: without preamble and FD
};

class FrameParser {
public:
    static constexpr int kMaxBody = 64;     // beyond the longest command (45 bytes, a memory write)
    static constexpr int kMaxLeading = 64;  // preamble bytes kept in `raw`

    // Feeds one byte; returns a frame when this byte completed one.
    std::optional<ReceivedFrame> feed(quint8 byte);
    void reset();

private:
    enum class State { Idle, Preamble, Body };
    State fState = State::Idle;
    ReceivedFrame fFrame;
};

}  // namespace civsim
