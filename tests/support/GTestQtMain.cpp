// SPDX-License-Identifier: GPL-3.0-or-later
// The one GoogleTest main: under a QCoreApplication, since the serial line, the
// notifiers and the processes the tests start run on Qt's event machinery.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
