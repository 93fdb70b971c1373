// SPDX-License-Identifier: GPL-3.0-or-later
#include "feedback/GzipEncoder.h"
#include "Gunzip.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

namespace vesk {
namespace {

using test::gunzip;

TEST(GzipEncoderTest, EmptyInputGivesNoStream)
{
    // Empty input yields no stream at all rather than an empty gzip member.
    EXPECT_EQ(gzipCompress({}), std::nullopt);
}

TEST(GzipEncoderTest, FramesAbcWithHeaderCrcAndLength)
{
    // Fixed header and trailer bytes for "abc" pin down the exact framing the encoder writes.
    const QByteArray stream = gzipCompress("abc").value();
    EXPECT_EQ(stream.left(10).toHex(' '), "1f 8b 08 00 00 00 00 00 00 ff");
    EXPECT_EQ(stream.right(8).toHex(' '), "c2 41 24 35 03 00 00 00");
}

TEST(GzipEncoderTest, Crc32MatchesZlibsOwn)
{
    // A single zero byte has a known CRC; the longer text is compared with zlib's crc32, reached
    // through the global qualifier so it is not the project's own function.
    EXPECT_EQ(crc32(QByteArray(1, '\0')), 0xD202EF8Du);
    const QByteArray text = "The quick brown fox jumps over the lazy dog";
    EXPECT_EQ(crc32(text),
              ::crc32(0, reinterpret_cast<const Bytef*>(text.constData()), static_cast<uInt>(text.size())));
}

TEST(GzipEncoderTest, StreamsDecompressWithZlibAndGzip)
{
    QByteArray random(200000, Qt::Uninitialized);
    // The fixed seed makes the random input the same on every run; random bytes barely compress
    // while the repeated table line compresses well.
    QRandomGenerator generator(7);
    for (char& byte : random)
        byte = static_cast<char>(generator.bounded(256));
    const QByteArray markdown = QByteArray("| Zeit | Stufe | Nachricht |\n").repeated(5000);

    QTemporaryDir folder;
    for (const QByteArray& input : {QByteArray("x"), markdown, random}) {
        const QByteArray stream = gzipCompress(input).value();
        EXPECT_EQ(gunzip(stream), input);

        QProcess gzip;
        // The external gzip tool also decodes the stream from its input and must exit with 0 and
        // print the original bytes.
        gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc")});
        ASSERT_TRUE(gzip.waitForStarted());
        gzip.write(stream);
        gzip.closeWriteChannel();
        ASSERT_TRUE(gzip.waitForFinished());
        EXPECT_EQ(gzip.exitCode(), 0);
        EXPECT_EQ(gzip.readAllStandardOutput(), input);
    }
}

} // namespace
} // namespace vesk
