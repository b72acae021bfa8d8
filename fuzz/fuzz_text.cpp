// SPDX-License-Identifier: GPL-3.0-or-later
// Text from outside: hex frames, frequency texts, settings texts, numbers.
#include "link/CIVPort.h"
#include "platform/rtl/Exception.h"
#include "fuzz/FuzzLine.h"
#include "platform/rtl/Rtl.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Prints the broken rule's text to stderr and aborts, so the fuzzer records a failed check as a
// crash with its reason.
void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken rule: %s\n", what);
        std::abort();
    }
}

// True only for an even count of hex digits in either case; an empty string passes, since it has
// zero characters.
bool isHexText(const QString& s)
{
    if (s.size() % 2 != 0)
        return false;
    for (QChar c : s)
        if (!QStringLiteral("0123456789abcdefABCDEF").contains(c))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the case below and the rest is read as UTF-8, so bytes that are not
    // valid UTF-8 still arrive as some QString.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    // The line holds no bytes and is never opened: only the port's buffers and text conversions
    // run.
    TQVCIVPort port(nullptr, std::make_unique<FuzzLine>(nullptr, 0), std::make_shared<ListPortRegistry>(QStringList{}));
    // For example, a first byte of 7 gives 7 % 5 = 2, the settings text.
    switch (data[0] % 5) {
    case 0:
        // Hex text: valid text round-trips in upper case; anything else raises.
        try {
            port.StringToTxBuffer(text);
            // No raise means the text had to be even-length hex of at most 2 * kBufferSize digits.
            require(isHexText(text) && text.size() <= 2 * TQVCIVPort::kBufferSize, "accepted bad hex text");
            require(port.TxBufferToString() == text.toUpper(), "hex round trip");
        } catch (const Exception&) {
            require(!isHexText(text) || text.size() > 2 * TQVCIVPort::kBufferSize, "refused good hex text");
            // Even after a refusal, the count left behind must stay within the buffer.
            require(port.TxBufferCount() <= TQVCIVPort::kBufferSize, "count past the buffer");
        }
        try {
            // Any text may come here: a returned value must be one byte's (0 to 255), and a raise
            // is accepted.
            const int v = TQVCIVPort::MyHexStrToInt(text);
            require(v >= 0 && v <= 255, "hex pair value");
        } catch (const Exception&) {
        }
        break;
    case 1:
        try {
            port.StrToFreqBuffer(text);
            quint8 field[5];
            for (int i = 1; i <= 5; ++i) {
                field[i - 1] = port.FrByte(i);
                require((field[i - 1] >> 4) <= 9 && (field[i - 1] & 0x0F) <= 9, "frequency field not packed decimal");
            }
            // Up to nine digits of tens of hertz (all an operator may give) come back as
            // they went; below 100 MHz the fifth byte stays zero, as it always was.
            QString digits = text;
            // The field's text comes back without leading zeros, so "0145" is compared as "145".
            while (digits.startsWith(u'0'))
                digits.remove(0, 1);
            // Only non-empty all-digit text of at most kFreqDigits characters has a known round
            // trip; other text need only leave packed decimal.
            const bool plain = !text.isEmpty() && text.size() <= TQVCIVPort::kFreqDigits &&
                               std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
            if (plain) {
                // The first byte's low nibble is the 1 Hz digit, which digits given in tens of
                // hertz never set.
                require((field[0] & 0x0F) == 0, "1 Hz digit set");
                require(TQVCIVPort::FreqFieldToStr(field) == digits, "frequency field round trip");
                if (digits.size() <= 7)
                    require(field[4] == 0, "fifth byte set below 100 MHz");
            }
        } catch (const EConvertError&) {
        }
        TQVCIVPort::FormatFreqStr(text);
        break;
    case 2:
        try {
            port.SetupDefaults(text);
            // Whatever settings text is accepted must leave a read wait of zero or more; a raise
            // is accepted.
            require(port.ReadWaitTime() >= 0, "negative read wait accepted");
        } catch (const Exception&) {
        }
        break;
    case 3: {
        // StrToInt against a reference for plain decimal text.
        int v = 0;
        const bool ok = rtl::TryStrToInt(text, &v);
        const std::string s = text.toStdString();
        // Only digits with at most a leading '-' are compared: "-12" is, "1-2" and "+5" are not,
        // while "-" alone is and must be refused.
        if (!s.empty() && s.find_first_not_of("0123456789-") == std::string::npos &&
            s.find('-', 1) == std::string::npos) {
            int ref = 0;
            const auto r = std::from_chars(s.data(), s.data() + s.size(), ref);
            // The whole text must be consumed without overflow: "99999999999" is out of range, so
            // TryStrToInt must refuse it as well.
            const bool refOk = r.ec == std::errc() && r.ptr == s.data() + s.size();
            require(ok == refOk, "StrToInt accepts what a decimal parser refuses, or the reverse");
            if (ok)
                require(v == ref, "StrToInt value");
        }
        // For every text, StrToInt must raise exactly when TryStrToInt returned false.
        try {
            rtl::StrToInt(text);
            require(ok, "StrToInt and TryStrToInt disagree");
        } catch (const EConvertError&) {
            require(!ok, "StrToInt and TryStrToInt disagree");
        }
        break;
    }
    case 4: {
        // Whatever the splitting does, no field can be longer than the text it came from.
        const QStringList fields = rtl::SplitDelimitedText(text);
        for (const QString& f : fields)
            require(f.size() <= text.size(), "field longer than the text");
        break;
    }
    }
    return 0;
}
