// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame and its codec: FE FE <to> <from> <body> FD, the body being the command, its
// sub-command and data. The one place that knows the frame's bytes and the addresses;
// the exchange, the listener and the scope assembler cut and read frames through it.
// Between the link's layers frames travel as upper-case hex text, so the codec turns
// bytes into that text and back too.
#include "rig/Capabilities.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

class CIVFrame {
public:
    static constexpr quint8 kPreamble = 0xFE;    // two of them open a frame
    static constexpr quint8 kEndOfFrame = 0xFD;  // closes it
    static constexpr quint8 kOk = 0xFB;          // a set was accepted
    static constexpr quint8 kRefused = 0xFA;     // a command was refused
    // Who a frame is to or from: the controller (this program) and the transceiver, from
    // the capabilities table, and every listener, to which the transceiver sends what it
    // tells unasked (a turn of the dial, the scope's sweeps; those also go to the controller).
    static constexpr quint8 kController = rig::Transceiver().controller;
    static constexpr quint8 kTransceiver = rig::Transceiver().address;
    static constexpr quint8 kEveryone = 0x00;
    // FE FE to from <one byte> FD: a command without data, and a set's answer.
    static constexpr int kShortestFrame = 6;
    // No frame of the transceiver or of the link is longer.
    static constexpr int kLongestFrame = 120;
    // Where the addresses and the body stand in a frame, counted from 0.
    static constexpr int kToAt = 2;
    static constexpr int kFromAt = 3;
    static constexpr int kBodyAt = 4;

    // What an answer says: a set accepted, a command refused, or data.
    enum class Kind { Ok, Refused, Data };

    quint8 to = 0;
    quint8 from = 0;
    QByteArrayView body;  // within the bytes parsed; never empty

    Kind kind() const;

    // FE FE to from body FD.
    static QByteArray Build(quint8 to, quint8 from, QByteArrayView body);
    // The same as hex text, the body given as hex text; it is checked when it goes out.
    static QString Text(quint8 to, quint8 from, const QString& bodyHex);
    // `count` FE bytes as hex text: the run that wakes a sleeping transceiver.
    static QString PreambleRunText(int count);
    // A whole frame, exactly as the cutter below hands it on: two FE, the addresses, a body
    // of one byte or more with no FE or FD in it, FD last, kLongestFrame bytes at most.
    // Anything else is nullopt. The body is a view into `frame`.
    static std::optional<CIVFrame> Parse(QByteArrayView frame);
    // The same, and only a frame to `to` from `from`.
    static std::optional<CIVFrame> Parse(QByteArrayView frame, quint8 to, quint8 from);

    // Hex text: two upper-case digits a byte.
    static QString ToHex(const quint8* bytes, int count);
    static QString ToHex(QByteArrayView bytes);
    // The byte the two hex digits at `at` spell, either case; raises "Number out of range"
    // when there are not two hex digits there.
    static int HexPair(const QString& text, qsizetype at = 0);
};

// Cuts the bytes of the line into frames, one byte at a time, skipping noise between
// frames and a preamble longer than two FE. An FE inside a frame means the frame broke off
// (a collision on the bus): it starts the next one. A frame that reaches kLongestFrame
// bytes without its FD lost it and is dropped.
class CIVFrameCutter {
public:
    enum class Fed {
        More,    // nothing whole yet
        Frame,   // frame() is whole: FE FE .. FD (FE FE FD too; Parse tells a frame from it)
        Broken,  // a frame begun broke off, or grew too long: it is gone
    };

    Fed feed(quint8 b)
    {
        if (b == CIVFrame::kPreamble) {
            // More preamble, or a broken frame whose FE starts the next.
            if (fBegun.size() > 2) {
                fBegun.resize(1);
                return Fed::Broken;
            }
            if (fBegun.size() < 2)
                fBegun.append(char(b));
            return Fed::More;
        }
        if (fBegun.size() < 2) {
            fBegun.clear();  // noise between frames
            return Fed::More;
        }
        fBegun.append(char(b));
        if (b == CIVFrame::kEndOfFrame) {
            fFrame.swap(fBegun);
            fBegun.clear();
            return Fed::Frame;
        }
        if (fBegun.size() >= CIVFrame::kLongestFrame) {
            fBegun.clear();  // its FD was lost: no frame is this long
            return Fed::Broken;
        }
        return Fed::More;
    }

    // The last whole frame.
    const QByteArray& frame() const { return fFrame; }
    // The bytes of a frame begun and not yet whole.
    const QByteArray& begun() const { return fBegun; }
    // Hands the begun bytes on and starts afresh.
    QByteArray takeBegun();
    void clear() { fBegun.clear(); }

private:
    QByteArray fBegun;
    QByteArray fFrame;
};
