// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktopsettings/LinuxSystemInfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vesk::platform::testing {
namespace {

// The model comes from product_name unless that holds a placeholder such as "To Be Filled By
// O.E.M." or "System Product Name". In that case it comes from board_name, and it is empty when
// the board name is also a placeholder or missing. The trailing newline is dropped.
TEST(LinuxSystemInfoTest, NamesTheModelFromTheFirmwareTables)
{
    struct Case {
        QString productName;
        QString boardName;
        QString model;
    };
    const Case cases[] = {
        {"ThinkPad X1 Carbon Gen 9\n", "20XW0055GE\n", "ThinkPad X1 Carbon Gen 9"},
        {"To Be Filled By O.E.M.\n", "B550 AORUS ELITE\n", "B550 AORUS ELITE"},
        {"System Product Name\n", "Default string\n", ""},
        {"", "PRIME X570-P\n", "PRIME X570-P"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.productName.toStdString());
        QTemporaryDir dmi;
        ASSERT_TRUE(dmi.isValid());
        for (const auto& [name, text] :
             {std::pair{"product_name", c.productName}, std::pair{"board_name", c.boardName}}) {
            // An empty text stands for a firmware file that is absent, not one that is empty.
            if (text.isEmpty())
                continue;
            QFile file(QDir(dmi.path()).filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text.toUtf8());
        }
        // Each case gets its own temporary folder, so files from an earlier case cannot leak into
        // the next.
        EXPECT_EQ(LinuxSystemInfo::modelFromDmi(dmi.path()), c.model);
    }
}

} // namespace
} // namespace vesk::platform::testing
