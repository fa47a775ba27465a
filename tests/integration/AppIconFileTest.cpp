/*
 * Runs the icon tool as a child process and examines what it leaves behind. One test splits the
 * .icns container into its entries and compares their types, sizes and centre pixels with a fixed
 * list. The other gives the tool unreadable input, then no arguments, and checks the exit status
 * and, for the unreadable input, that no output file appears.
 */
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

namespace sandlark {
namespace {

struct Entry {
    QByteArray type;
    QImage image;
};

quint32 lengthAt(const QByteArray& bytes, qsizetype offset)
{
    return qFromBigEndian<quint32>(bytes.constData() + offset);
}

// The entries of an .icns file, or a failure when its lengths do not add up.
std::optional<QList<Entry>> entriesOf(const QByteArray& file)
{
    // The size test comes first because lengthAt() reads four bytes without a bounds check. The
    // length at offset 4 counts the whole file, this 8-byte header included.
    if (file.size() < 8 || !file.startsWith("icns") || lengthAt(file, 4) != quint32(file.size()))
        return std::nullopt;
    QList<Entry> entries;
    for (qsizetype offset = 8; offset < file.size();) {
        if (file.size() - offset < 8)
            return std::nullopt;
        const quint32 length = lengthAt(file, offset + 4);
        // An entry's length includes its own 8-byte header: a length of 108 at offset 8 means 100
        // bytes of PNG and the next entry at 116. A length below 8 would wrap in the subtraction,
        // and 0 would keep the loop from advancing.
        if (length < 8 || length > quint32(file.size() - offset))
            return std::nullopt;
        const QByteArray png = file.mid(offset + 8, length - 8);
        if (!png.startsWith("\x89PNG\r\n\x1a\n"))
            return std::nullopt;
        // PNG data that cannot be decoded gives a null image here, not a failure; its size of 0 ×
        // 0 then fails the size check in the test.
        entries.append({file.mid(offset, 4), QImage::fromData(png, "PNG")});
        offset += length;
    }
    return entries;
}

void run(QProcess& tool, const QStringList& arguments)
{
    tool.start(QStringLiteral(SANDLARK_MAKE_ICNS), arguments);
    EXPECT_TRUE(tool.waitForFinished(60000)) << tool.errorString().toStdString();
}

TEST(AppIconFileTest, TheIconFileHoldsEverySizeTheBundleNeedsAsPngEntries)
{
    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("Sandlark.icns"));
    QProcess tool;
    run(tool, {QStringLiteral(SANDLARK_APP_ICON_SVG), output});
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::optional<QList<Entry>> entries = entriesOf(file.readAll());
    ASSERT_TRUE(entries.has_value()) << "lengths that do not add up";
    const QList<std::pair<QByteArray, int>> expected{{"icp4", 16},  {"icp5", 32},  {"icp6", 64},  {"ic07", 128},
                                                     {"ic08", 256}, {"ic09", 512}, {"ic10", 1024}};
    // The counts must agree before the loop indexes both lists. It pairs them by position, so the
    // order of the entries in the file matters too.
    ASSERT_EQ(entries->size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const Entry& entry = (*entries)[i];
        EXPECT_EQ(entry.type, expected[i].first);
        EXPECT_EQ(entry.image.size(), QSize(expected[i].second, expected[i].second)) << entry.type.constData();
        // Drawn, not blank: the middle of the icon is not fully transparent.
        const QImage argb = entry.image.convertToFormat(QImage::Format_ARGB32);
        EXPECT_GT(qAlpha(argb.pixel(argb.width() / 2, argb.height() / 2)), 0) << entry.type.constData();
    }
}

TEST(AppIconFileTest, ADrawingThatCannotBeReadFailsAndWritesNothing)
{
    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("Sandlark.icns"));
    // The first input does not exist; the second exists but holds C++ source instead of a drawing.
    for (const QString& input : {folder.filePath(QStringLiteral("missing.svg")), QString::fromUtf8(__FILE__)}) {
        QProcess tool;
        run(tool, {input, output});
        EXPECT_NE(tool.exitCode(), 0) << input.toStdString();
        EXPECT_FALSE(QFile::exists(output)) << input.toStdString();
    }
    QProcess usage;
    run(usage, {});
    EXPECT_EQ(usage.exitCode(), 2);
}

} // namespace
} // namespace sandlark
