// The stack-building options in SVG output, through the built program: each
// document rasterised with Qt SVG at the run's resolution agrees with the PNG
// page of the same options everywhere except boundary pixels and the
// lettering (the pages use a built-in type, the documents a font); the
// labels and marks keep off the sections; no number is "nan" or "inf".
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "export/cli/tests/program_runner.h"
#include "model/tests/model_files.h"

namespace fs = std::filesystem;

namespace {

constexpr double kDpi = 150;

QGuiApplication& App() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "svg_sheet_program_tests";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return app;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The document on a white image of the page's size, one millimetre being
// kDpi / 25.4 pixels from the top-left corner.
QImage Rasterise(const std::string& text, QSize size) {
  QSvgRenderer renderer(QByteArray::fromStdString(text));
  QImage image(size, QImage::Format_Grayscale8);
  image.fill(255);
  if (!renderer.isValid()) return {};
  const QRectF box = renderer.viewBoxF();
  QPainter painter(&image);
  renderer.render(&painter, QRectF(0, 0, box.width() * kDpi / 25.4, box.height() * kDpi / 25.4));
  painter.end();
  return image;
}

bool Ink(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

// The document without its aid groups: the outlines alone.
std::string OutlinesOnly(std::string text) {
  for (std::size_t at; (at = text.find("<g id=")) != std::string::npos;)
    text.erase(at, text.find("</g>\n", at) + 5 - at);
  return text;
}

struct Aids {
  std::vector<QRectF> texts, marks;  // page pixels
};

// Where each text, line and circle may ink, from the document's numbers: a
// text from a font size above its baseline to a quarter below, over its
// length; a stroke's shape widened by half its width.
Aids AidBoxes(const std::string& text) {
  const double px = kDpi / 25.4;
  Aids aids;
  QXmlStreamReader xml(QByteArray::fromStdString(text));
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const auto a = [&](const char* name) { return xml.attributes().value(name).toDouble(); };
    const QStringView element = xml.name();
    if (element == u"text") {
      const double size = a("font-size");
      aids.texts.push_back(QRectF(a("x"), a("y") - size, a("textLength"), size * 1.25));
    } else if (element == u"line") {
      const double half = a("stroke-width") / 2;
      aids.marks.push_back(
          QRectF(QPointF(std::min(a("x1"), a("x2")) - half, std::min(a("y1"), a("y2")) - half),
                 QPointF(std::max(a("x1"), a("x2")) + half, std::max(a("y1"), a("y2")) + half)));
    } else if (element == u"circle") {
      const double r = a("r") + a("stroke-width") / 2;
      aids.marks.push_back(QRectF(a("cx") - r, a("cy") - r, 2 * r, 2 * r));
    }
  }
  for (std::vector<QRectF>* boxes : {&aids.texts, &aids.marks})
    for (QRectF& box : *boxes) box = QRectF(box.topLeft() * px, box.bottomRight() * px);
  return aids;
}

bool InAny(const std::vector<QRectF>& boxes, int x, int y, double grow) {
  for (const QRectF& b : boxes)
    if (b.adjusted(-grow, -grow, grow, grow).contains(x + 0.5, y + 0.5)) return true;
  return false;
}

// Whether the page has both ink and paper within one pixel of (x, y).
bool OnBoundary(const QImage& page, int x, int y) {
  bool ink = false, paper = false;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int c = x + dx, r = y + dy;
      if (c < 0 || r < 0 || c >= page.width() || r >= page.height()) continue;
      (Ink(page, c, r) ? ink : paper) = true;
    }
  return ink && paper;
}

class SvgSheetProgram : public testing::Test {
 protected:
  void SetUp() override {
    App();
    dir_ = fs::temp_directory_path() / ("lamelor-svg-sheet-test-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The cube at 150 dpi on A4, offset 40,60 mm, in `format` into `folder`.
  ProgramRun Cube(const std::string& folder, const std::string& format, std::vector<std::string> extra) {
    std::vector<std::string> args = {ModelPath("xyz-cube-20mm.stl"),
                                     "-o",
                                     (dir_ / folder).string(),
                                     "--format",
                                     format,
                                     "--dpi",
                                     "150",
                                     "--offset",
                                     "40,60",
                                     "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunExport(args, (dir_ / "stderr.txt").string());
  }

  fs::path dir_;
};

TEST_F(SvgSheetProgram, EachOptionRasterisesToItsPngPage) {
  REQUIRE_MODEL_FILE("xyz-cube-20mm.stl");
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::vector<std::string> sheets;  // file names without extension; plain slices by number
    bool labelled;                    // every sheet has lettering (contact sheets always do)
  };
  const Case cases[] = {
      {"label", {"--label"}, {"slice-0001", "slice-0014"}, true},
      {"marks and dowels", {"--marks", "--dowels"}, {"slice-0001", "slice-0020"}, false},
      {"mirror", {"--mirror"}, {"slice-0001", "slice-0007"}, false},
      {"label, marks, mirror", {"--label", "--marks", "--mirror"}, {"slice-0002", "slice-0019"}, true},
      // 240 x 240 mm over two A4 columns; 5 mm slices.
      {"tiles",
       {"--tile", "--label", "--scale", "x:12", "--scale", "y:12", "--increment", "5"},
       {"slice-0001-r1-c1", "slice-0001-r1-c2", "slice-0003-r1-c2"},
       true},
      {"mirrored tiles",
       {"--tile", "--mirror", "--scale", "x:12", "--scale", "y:12", "--increment", "5"},
       {"slice-0002-r1-c1", "slice-0002-r1-c2"},
       false},
      {"nest", {"--nest"}, {"slices-0001-0020"}, true},
      {"mirrored nest with overview",
       {"--nest", "--mirror", "--overview"},
       {"slices-0001-0020", "overview"},
       true},
      {"overview", {"--overview", "--increment", "0.5"}, {"overview", "slice-0021"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = "case-" + std::to_string(&c - cases);
    const ProgramRun png = Cube(folder + "-png", "png", c.options);
    ASSERT_EQ(png.status, 0) << png.err;
    const ProgramRun svg = Cube(folder + "-svg", "svg", c.options);
    ASSERT_EQ(svg.status, 0) << svg.err;
    EXPECT_EQ(svg.err, png.err);
    std::set<std::string> svgNames;
    for (const auto& e : fs::directory_iterator(dir_ / (folder + "-svg")))
      svgNames.insert(e.path().filename());
    EXPECT_EQ(svgNames.size(),
              static_cast<std::size_t>(
                  std::distance(fs::directory_iterator(dir_ / (folder + "-png")), fs::directory_iterator())));
    for (const std::string& sheet : c.sheets) {
      SCOPED_TRACE(sheet);
      // Plain slices' documents also carry the height: slice-0001-z-10.98mm.svg.
      std::string svgName = sheet + ".svg";
      for (const std::string& name : svgNames)
        if (name.rfind(sheet + "-z", 0) == 0) svgName = name;
      ASSERT_TRUE(svgNames.count(svgName)) << svgName;
      const QImage page =
          QImage(QString::fromStdString((dir_ / (folder + "-png") / (sheet + ".png")).string()))
              .convertToFormat(QImage::Format_Grayscale8);
      ASSERT_FALSE(page.isNull());
      const std::string text = ReadText(dir_ / (folder + "-svg") / svgName);
      EXPECT_EQ(text.find("nan"), std::string::npos);
      EXPECT_EQ(text.find("inf"), std::string::npos);
      const QImage drawn = Rasterise(text, page.size());
      const QImage outlines = Rasterise(OutlinesOnly(text), page.size());
      ASSERT_FALSE(drawn.isNull());
      const Aids aids = AidBoxes(text);
      EXPECT_EQ(!aids.texts.empty(), c.labelled || sheet == "overview");

      std::int64_t compared = 0, differing = 0, aidOnSection = 0, sectionInk = 0;
      std::vector<std::int64_t> textInk(aids.texts.size());
      for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
          const bool outlineInk = Ink(outlines, x, y);
          sectionInk += outlineInk;
          // Labels and marks, one pixel around, hold no section.
          if (outlineInk && (InAny(aids.texts, x, y, 1) || InAny(aids.marks, x, y, 1))) ++aidOnSection;
          for (std::size_t t = 0; t < aids.texts.size(); ++t)
            if (aids.texts[t].contains(x + 0.5, y + 0.5) && Ink(drawn, x, y)) ++textInk[t];
          if (InAny(aids.texts, x, y, 1) || OnBoundary(page, x, y)) continue;
          ++compared;
          differing += Ink(page, x, y) != Ink(drawn, x, y);
        }
      EXPECT_EQ(differing, 0) << "of " << compared;
      EXPECT_EQ(aidOnSection, 0);
      EXPECT_GT(sectionInk, 1000);
      // The smallest lettering is one digit 7 pixels high.
      for (const std::int64_t ink : textInk) EXPECT_GT(ink, 5) << "a label drew nothing";
    }
  }
}

}  // namespace
