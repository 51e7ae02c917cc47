// The question pictures in the course's "Images" folder.
#include "SessionTestSupport.h"

#include <QImage>

using gradebook::Lecture;

namespace {

class SessionPicturesTest : public sessiontest::CourseFixture
{
protected:
    // A flat colour barely changes under lossy JPEG, so a pixel read back can be tested with a
    // threshold such as "above 200" where an exact match could fail.
    static QImage picture(QColor colour)
    {
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }
};

TEST_F(SessionPicturesTest, FileNames)
{
    Lecture lecture(context, QStringLiteral("L1203151030"));
    // Question indexes start at 0 but file names count from 1, so index 0 gives "_C1" and index 9
    // gives "_Q10".
    EXPECT_EQ(lecture.pollPicFile(QStringLiteral("C"), 0).name(), QStringLiteral("L1203151030_C1.jpg"));
    EXPECT_EQ(lecture.pollPicFile(QStringLiteral("Q"), 9).name(), QStringLiteral("L1203151030_Q10.jpg"));
    EXPECT_EQ(lecture.pollPicFile(QStringLiteral("X"), 0).name(), QStringLiteral("L1203151030_X1.jpg"));
    lecture.pollIndex = 2;
    // An index of -1 stands for the current question: pollIndex 2 gives "_C3".
    EXPECT_EQ(lecture.pollPicFile(QStringLiteral("C"), -1).name(), QStringLiteral("L1203151030_C3.jpg"));
    EXPECT_EQ(lecture.pollPicFile(QStringLiteral("C"), 0).parent(), images());
}

TEST_F(SessionPicturesTest, StoreReadReplaceAndRemove)
{
    Lecture lecture(context, QStringLiteral("L1203151030"));
    EXPECT_TRUE(lecture.chart(0).isNull());
    EXPECT_FALSE(lecture.pollPicFile(QStringLiteral("C"), 0).exists());

    lecture.setChart(0, picture(Qt::red));
    const QImage red = lecture.chart(0);
    // Stops the test here on a failed read, since the pixel check below means nothing on a null
    // image.
    ASSERT_FALSE(red.isNull());
    EXPECT_EQ(red.size(), QSize(8, 6));
    EXPECT_GT(qRed(red.pixel(3, 3)), 200);
    // This also covers the read at the top: asking for a picture that was never stored logs no
    // error.
    EXPECT_TRUE(errors.isEmpty());

    // The chart and the screen capture of one question are separate files, so the red chart must
    // survive storing the blue capture.
    lecture.setScreenCap(0, picture(Qt::blue));
    EXPECT_GT(qBlue(lecture.screenCap(0).pixel(3, 3)), 200);
    EXPECT_GT(qRed(lecture.chart(0).pixel(3, 3)), 200);

    lecture.setChart(0, picture(Qt::green));
    EXPECT_GT(qGreen(lecture.chart(0).pixel(3, 3)), 200);
    // Only the picture itself is in the folder: no temporary file is left behind.
    EXPECT_EQ(images().count(), 2);

    // Storing no picture removes the file; its byte-19 sibling stays.
    const fw::FolderItem sibling = images().child(QStringLiteral("L1203151030_C1.jpg") + QChar(19));
    ASSERT_TRUE(fw::writeBytes(sibling, "x").ok());
    lecture.setChart(0, QImage());
    EXPECT_FALSE(lecture.pollPicFile(QStringLiteral("C"), 0).exists());
    EXPECT_TRUE(sibling.exists());
}

TEST_F(SessionPicturesTest, FailedSaveLogsAndKeepsTheFolderClean)
{
    Lecture lecture(context, QStringLiteral("L1203151030"));
    // A folder in the picture's place cannot be replaced by a file.
    const fw::FolderItem blocked = lecture.pollPicFile(QStringLiteral("Q"), 0);
    ASSERT_TRUE(blocked.createFolder().ok());
    lecture.setScreenCap(0, picture(Qt::red));
    // ASSERT, because first() needs a non-empty list. The two checks below pin the text around the
    // error number and leave the number itself open.
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("Error number ")));
    EXPECT_TRUE(errors.first().endsWith(QStringLiteral(" when saving file at path ") + blocked.absolutePath()));
    // The one entry is the blocking folder, so the failed save left nothing of its own behind.
    EXPECT_EQ(images().count(), 1);
}

TEST_F(SessionPicturesTest, FailedReplacementKeepsTheOldPicture)
{
    Lecture lecture(context, QStringLiteral("L1203151030"));
    const fw::FolderItem file = lecture.pollPicFile(QStringLiteral("C"), 0);
    lecture.setChart(0, picture(Qt::red));
    // Whole file contents are compared, not pixels, so even a rewrite of the same picture with
    // different bytes would show.
    const auto before = fw::readBytes(file);
    ASSERT_TRUE(before.ok());

    // Wider than a JPEG can be: the new picture cannot be encoded, so nothing replaces the
    // old one.
    QImage tooWide(70000, 1, QImage::Format_RGB32);
    // JPEG keeps the width in 16 bits, at most 65535, so 70000 pixels cannot be stored.
    tooWide.fill(Qt::green);
    lecture.setChart(0, tooWide);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("Error number ")));
    EXPECT_EQ(fw::readBytes(file).value(), before.value());
    EXPECT_EQ(images().count(), 1);
}

TEST_F(SessionPicturesTest, EmptyFileIsReplaced)
{
    Lecture lecture(context, QStringLiteral("L1203151030"));
    const fw::FolderItem file = lecture.pollPicFile(QStringLiteral("C"), 0);
    // A file of zero bytes exists but holds no picture: it must read as null and must not block a
    // later save.
    ASSERT_TRUE(fw::writeBytes(file, "").ok());
    EXPECT_TRUE(lecture.chart(0).isNull());
    lecture.setChart(0, picture(Qt::red));
    EXPECT_FALSE(lecture.chart(0).isNull());
    EXPECT_GT(file.length(), 0);
}

} // namespace
