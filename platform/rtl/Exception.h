// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The general exception class the link and the window raise: it carries only a message.
#include <QString>
#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : Message(std::move(message)), fUtf8(Message.toStdString()) {}
    const char* what() const noexcept override { return fUtf8.c_str(); }

    QString Message;

private:
    std::string fUtf8;
};

// A text that does not convert to a number.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// An index outside a string list.
class EStringListError : public Exception {
public:
    using Exception::Exception;
};
