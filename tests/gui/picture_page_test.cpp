/*
 * Drives a PicturePage in a window of its own, with a context built from local texts, bindings,
 * file dialogs and a RecordingOperator, and checks its layout, capture loading, saving and button
 * flow. Captures are written into a temporary folder as raw byte files, loaded through LoadCapture
 * or ShowFrame, and read back either from shown_picture or from what the view paints. The format
 * flags in settings_ are changed between loads, and saves are checked by loading the written file
 * with QImage.
 */
#include "gui/image/picture_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "core/shell/file_limits.h"
#include "test_support.h"

namespace atalaya {
namespace {

// The page on its own, with a context of its own: the main window is not needed.
class PicturePageTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so dialogs_, context_ and settings_ exist before the
  // page that takes them; the page is sized to 1100 × 700 and shown, so geometry checks see a real
  // layout.
  PicturePageTest()
      : dialogs_(open_folder_, save_folder_),
        context_{texts_, bindings_, dialogs_, user_},
        page_(std::make_unique<PicturePage>(context_, settings_)) {
    bindings_.Apply(texts_);
    page_->resize(1100, 700);
    page_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page_.get()));
  }

  QString Path(const QString& name) const { return dir_.path() + "/" + name; }

  // A capture file of `size` bytes of `value`.
  QString Capture(const QString& name, qsizetype size, char value) const {
    // Writes the bytes and returns the path; the file closes when it goes out of scope.
    QFile file(Path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, value));
    return Path(name);
  }

  void ChooseFormat(PictureFormat format) {
    // Exactly one of the three flags ends up true.
    settings_.formato_16_9 = format == PictureFormat::k16By9;
    settings_.formato_4_3 = format == PictureFormat::k4By3;
    settings_.formato_original = format == PictureFormat::kOriginal;
  }

  // The colour the view shows at (x, y), as the screen would get it.
  QColor ShownColour(int x, int y) const {
    // Renders the view to an image, so the colour is the one painted after any scaling to the
    // view's size.
    return page_->picture_view()->grab().toImage().pixelColor(x, y);
  }

  QTemporaryDir dir_;
  std::string open_folder_;
  std::string save_folder_;
  TextTable texts_;
  TextBindings bindings_;
  FileDialogs dialogs_;
  RecordingOperator user_;
  PageContext context_;
  Settings settings_;
  std::unique_ptr<PicturePage> page_;
};

TEST_F(PicturePageTest, StartsWithAnEmptyPictureAndSavingDisabled) {
  EXPECT_EQ(page_->open_button()->text(), "Leer Archivo...");
  EXPECT_EQ(page_->save_button()->text(), "Guardar como...");
  EXPECT_TRUE(page_->open_button()->isEnabled());
  EXPECT_FALSE(page_->save_button()->isEnabled());
  EXPECT_TRUE(page_->shown_picture().empty());
  // 720 × 576 centred on 1100 × 700, 13 pixels up: left 550 − 360, top 350 − 288 − 13.
  EXPECT_EQ(page_->picture_view()->geometry(), QRect(190, 49, 720, 576));
}

TEST_F(PicturePageTest, EveryResizeCentresThePictureAndItsButtons) {
  struct Case {
    QSize page;
    QRect picture, open, save;
  };
  // Buttons 105 × 25: left = page ÷ 2 − 52 − 72 and + 56, top = page ÷ 2 − 12 + 289.
  const Case cases[] = {
      {{736, 600}, {8, -1, 720, 576}, {244, 577, 105, 25}, {372, 577, 105, 25}},
      {{801, 651}, {40, 24, 720, 576}, {276, 602, 105, 25}, {404, 602, 105, 25}},
  };
  // Traced for 736 × 600: half is 368 × 300, so the picture's left edge is 8 and its top is 300 −
  // 288 − 13 = −1. The open button's left is 368 − 124 = 244 and its top is 300 + 277 = 577, and
  // the save button's left is 368 + 4 = 372. For 801 × 651 the halves round down to 400 × 325.
  for (const Case& c : cases) {
    page_->resize(c.page);
    EXPECT_EQ(page_->picture_view()->geometry(), c.picture);
    EXPECT_EQ(page_->open_button()->geometry(), c.open);
    EXPECT_EQ(page_->save_button()->geometry(), c.save);
  }
}

TEST_F(PicturePageTest, ALoadedCaptureIsShownInTheChosenFormat) {
  settings_.capture_size = 1;
  ApplyCaptureSize(settings_);  // 528 x 576
  struct Case {
    PictureFormat format;
    QRect view;  // on the 1100 × 700 page
    int window_width_asked;
  };
  const Case cases[] = {
      {PictureFormat::k4By3, {190, 49, 720, 576}, 0},
      {PictureFormat::k16By9, {38, 49, 1024, 576}, 1043},
      {PictureFormat::kOriginal, {286, 49, 528, 576}, 0},
  };
  // Zero bytes, and samples missing past the end read as zero: every pixel green 135.
  const QString capture = Capture("capture.bin", 1000, '\0');
  // Each view is centred on the 1100-wide page: 16:9 at 1024 wide gives left 550 − 512 = 38, and
  // the original 528 gives 286. Only the 16:9 case asks the window for a width; otherwise asked
  // stays 0.
  for (const Case& c : cases) {
    ChooseFormat(c.format);
    int asked = 0;
    // A fresh callback and counter for each case, so a request left over from the previous format
    // cannot carry into the next.
    page_->on_window_width = [&asked](int width) { asked = width; };
    ASSERT_TRUE(page_->LoadCapture(capture));
    EXPECT_TRUE(page_->save_button()->isEnabled());
    EXPECT_EQ(page_->picture_view()->geometry(), c.view);
    EXPECT_EQ(asked, c.window_width_asked);
    EXPECT_EQ(page_->shown_picture().width(), c.view.width());
    for (const QPoint& p : {QPoint(0, 0), QPoint(c.view.width() - 1, 575), QPoint(300, 200)}) {
      EXPECT_EQ(ShownColour(p.x(), p.y()), QColor(0, 135, 0)) << p.x() << "," << p.y();
    }
  }
  EXPECT_TRUE(user_.errors.empty());
}

TEST_F(PicturePageTest, AFileThatCannotBeReadIsReportedAndChangesNothing) {
  // A missing file returns false, reports one error naming the path, and leaves the save button
  // disabled and the picture empty.
  EXPECT_FALSE(page_->LoadCapture(Path("missing.bin")));
  ASSERT_EQ(user_.errors.size(), 1u);
  EXPECT_NE(user_.errors[0].find("No se ha podido leer el archivo : " +
                                 Path("missing.bin").toStdString()),
            std::string::npos);
  EXPECT_FALSE(page_->save_button()->isEnabled());
  EXPECT_TRUE(page_->shown_picture().empty());
}

// A capture shorter than its frame is shown, and the user is told how short it is; a file far
// too large to be a capture is refused by its size before it is read.
TEST_F(PicturePageTest, ShortCapturesAreToldAndHugeFilesRefusedBySize) {
  const size_t needed = FrameBytesNeeded(settings_.capture_width, settings_.capture_height);
  // A zero-byte capture is still shown, with one information message giving both sizes; a file of
  // exactly the needed size gives no message.
  ASSERT_TRUE(page_->LoadCapture(Capture("empty.bin", 0, '\0')));
  EXPECT_EQ(user_.information,
            std::vector<std::string>{"La captura tiene 0 bytes y una imagen de este tamaño "
                                     "necesita " +
                                     std::to_string(needed) +
                                     " bytes; lo que falta se toma como ceros."});
  EXPECT_FALSE(page_->shown_picture().empty());
  user_.information.clear();
  ASSERT_TRUE(page_->LoadCapture(Capture("whole.bin", static_cast<qsizetype>(needed), '\0')));
  EXPECT_TRUE(user_.information.empty());

  const RgbPicture before = page_->shown_picture();
  const QString huge = Path("huge.bin");
  QFile file(huge);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Sets the length without writing any data, giving 300 × 1024 × 1024 = 314572800 bytes without
  // filling the disk.
  ASSERT_TRUE(file.resize(300LL * 1024 * 1024));  // sparse: nothing is written
  file.close();
  EXPECT_FALSE(page_->LoadCapture(huge));
  EXPECT_EQ(user_.errors,
            std::vector<std::string>{"El archivo es demasiado grande : " + huge.toStdString() +
                                     " (314572800 bytes)\n"
                                     "El máximo para este uso, en bytes, es : " +
                                     std::to_string(kCaptureFileLimit)});
  EXPECT_TRUE(page_->shown_picture() == before);
}

TEST_F(PicturePageTest, SavesTheShownPictureAsBitmapOrJpeg) {
  ChooseFormat(PictureFormat::k16By9);
  // Luma 235 with chroma 128 is white; the capture's chroma area starts at 414720.
  QByteArray frame(0x98000, static_cast<char>(128));
  // fill with a size first shrinks the array to 414720 bytes of 235, then resize grows it back to
  // 0x98000 with the new bytes set to 128.
  frame.fill(static_cast<char>(235), 414720);
  frame.resize(0x98000, static_cast<char>(128));
  page_->ShowFrame(frame.toStdString());
  settings_.SetValue(Bar::kCalidadJPEG, 90);

  struct Case {
    QString name;
    const char* reader_format;
    int tolerance;
  };
  const Case cases[] = {
      {"picture.bmp", "BMP", 0},
      {"picture.JPG", "JPEG", 3},
      {"picture.jpeg", "JPEG", 3},
      {"picture", "JPEG", 3},  // no extension: JPEG, the dialog's chosen entry
  };
  // A BMP must match exactly, while a JPEG may lose up to 3 per channel. The extension is matched
  // without regard to case, and a bare name is saved as JPEG with no extension added.
  for (const Case& c : cases) {
    ASSERT_TRUE(page_->SavePicture(Path(c.name))) << c.name.toStdString();
    QImage image;
    ASSERT_TRUE(image.load(Path(c.name), c.reader_format)) << c.name.toStdString();
    EXPECT_EQ(image.size(), QSize(1024, 576));
    for (const QPoint& p : {QPoint(0, 0), QPoint(1023, 575), QPoint(500, 300)}) {
      const QColor colour = image.pixelColor(p);
      EXPECT_GE(colour.red(), 255 - c.tolerance);
      EXPECT_GE(colour.green(), 255 - c.tolerance);
      EXPECT_GE(colour.blue(), 255 - c.tolerance);
    }
  }
  EXPECT_TRUE(user_.errors.empty());
}

TEST_F(PicturePageTest, AFailedSaveIsReportedAndThePictureStays) {
  // Ten zero bytes are enough to put a picture in place and enable the save button.
  page_->ShowFrame(std::string(10, '\0'));
  const RgbPicture before = page_->shown_picture();
  const QString path = Path("no/such/folder/picture.bmp");
  EXPECT_FALSE(page_->SavePicture(path));
  ASSERT_EQ(user_.errors.size(), 1u);
  EXPECT_NE(user_.errors[0].find("No se ha podido guardar el archivo : " + path.toStdString()),
            std::string::npos);
  EXPECT_TRUE(page_->shown_picture() == before);
  // The failed save leaves both the picture and the enabled button as they were.
  EXPECT_TRUE(page_->save_button()->isEnabled());
}

TEST_F(PicturePageTest, TheButtonsAskForTheFileThenLoadOrSave) {
  // Both dialogs start in the temporary folder.
  open_folder_ = save_folder_ = dir_.path().toStdString();
  const QString capture = Capture("frame.bin", 0x98000, '\0');

  DialogAnswer open;
  // Queues the answer for the open dialog and records the filters it offered.
  AnswerNextDialog(open, capture);
  page_->open_button()->click();
  ASSERT_EQ(open.filters.size(), 2);
  EXPECT_TRUE(open.filters[0].startsWith("Archivo RAM (BIN) (*.bin)"));
  EXPECT_FALSE(page_->shown_picture().empty());
  ASSERT_TRUE(page_->save_button()->isEnabled());

  // The JPEG entry comes chosen; choosing the bitmap entry and typing a bare name saves a
  // bitmap under that name with ".bmp".
  DialogAnswer save;
  AnswerNextDialog(save, Path("shot"), 0);
  page_->save_button()->click();
  ASSERT_EQ(save.filters.size(), 2);
  EXPECT_TRUE(save.chosen_filter.startsWith("Archivo JPEG (JPG)"));
  QImage image;
  ASSERT_TRUE(image.load(Path("shot.bmp"), "BMP"));
  EXPECT_EQ(image.pixelColor(10, 10), QColor(0, 135, 0));
  // The bare name typed in the dialog is written only as shot.bmp.
  EXPECT_FALSE(QFile::exists(Path("shot")));
  EXPECT_TRUE(user_.errors.empty());
}

}  // namespace
}  // namespace atalaya
