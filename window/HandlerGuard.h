// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// No exception may leave a Qt slot: every handler runs inside RunGuarded, which shows
// what escaped in the standard error report and returns.
#include "window/MessageBoxes.h"

#include <QString>

#include <exception>
#include <functional>

// The message of the exception being handled (call inside a catch block only).
QString CurrentExceptionMessage();

// Runs `handler`; an exception from it goes to boxes.ErrorReport. Never throws.
void RunGuarded(IMessageBoxes& boxes, QWidget* parent, const std::function<void()>& handler) noexcept;
