/*
 * Reads back a one-page PDF and compares it with a PageBitmap. PdfFile::Load records where each
 * object starts, Object and StreamData parse from those positions with Tokens, and WalkContent
 * follows the page's operators, tracking the transformation matrix through q/Q, cm and Form
 * XObjects so that it can record each image XObject's matrix in drawing order. ReadPdfPage adds
 * the pdfinfo title and the pdfimages samples, pairs the sorted image files with the drawn images
 * by index, and turns each matrix into a pixel box. CompareWithBitmap then checks those boxes and
 * samples pixel by pixel.
 */
#include "ui/tests/pdf_page_image.h"

#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <map>
#include <memory>

namespace {

// ---- A small reader for the PDF objects Qt and qpdf-based pdftopdf write:
// plain indirect objects, Flate or unfiltered streams, no object streams.

struct Value {
  // A tagged value: only the fields that belong to `kind` mean anything. A Ref keeps the object
  // number only and drops the generation.
  enum Kind { Null, Number, Name, String, Array, Dict, Ref, Keyword } kind = Null;
  double number = 0;
  QByteArray text;  // name (without '/'), string, keyword
  std::vector<Value> items;
  std::map<QByteArray, Value> dict;
  int ref = 0;

  // Builds a scalar value; Dict and Array values start out empty and are filled by the tokenizer.
  static Value Of(Kind kind, double number = 0, QByteArray text = {}) {
    Value value;
    value.kind = kind;
    value.number = number;
    value.text = std::move(text);
    return value;
  }

  // Null when the key is absent. Values of any kind other than Dict have an empty map, so they
  // always give null.
  const Value* Get(const QByteArray& key) const {
    const auto it = dict.find(key);
    return it == dict.end() ? nullptr : &it->second;
  }
};

// NUL counts as whitespace, as it does between PDF tokens.
bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
bool IsDelimiter(char c) { return QByteArrayView("()<>[]{}/%").contains(c); }

// Holds a reference to the bytes, so the buffer must outlive the tokenizer. Each call advances a
// single cursor through it.
class Tokens {
 public:
  Tokens(const QByteArray& data, qsizetype pos) : data_(data), pos_(pos) {}
  qsizetype Position() const { return pos_; }
  // Skipping whitespace and comments is a side effect, so Position() moves even when nothing is
  // read.
  bool AtEnd() {
    SkipSpace();
    return pos_ >= data_.size();
  }

  // One value; a keyword (operator, "obj", "stream", "R") comes back as Keyword.
  bool Next(Value& out) {
    SkipSpace();
    if (pos_ >= data_.size()) return false;
    const char c = data_[pos_];
    if (c == '/') {
      // A name runs to the next whitespace or delimiter and is kept byte for byte, without its
      // '/'.
      const qsizetype start = ++pos_;
      while (pos_ < data_.size() && !IsSpace(data_[pos_]) && !IsDelimiter(data_[pos_])) ++pos_;
      out = Value::Of(Value::Name, 0, data_.mid(start, pos_ - start));
      return true;
    }
    if (c == '(') return LiteralString(out);
    // "<<" opens a dictionary. Keys must be names, and values go through NextWithRefs so "5 0 R"
    // arrives as a Ref. The end of data or a key that is not a name gives false.
    if (c == '<' && pos_ + 1 < data_.size() && data_[pos_ + 1] == '<') {
      pos_ += 2;
      out = Value::Of(Value::Dict);
      for (;;) {
        Value key;
        if (!Next(key)) return false;
        if (key.kind == Value::Keyword && key.text == ">>") return true;
        if (key.kind != Value::Name) return false;
        Value value;
        if (!NextWithRefs(value)) return false;
        // A repeated key keeps its last value.
        out.dict[key.text] = std::move(value);
      }
    }
    // A hex string: the bytes between '<' and the first '>' after it are hex-decoded.
    if (c == '<') {
      const qsizetype end = data_.indexOf('>', pos_);
      if (end < 0) return false;
      out = Value::Of(Value::String, 0, QByteArray::fromHex(data_.mid(pos_ + 1, end - pos_ - 1)));
      pos_ = end + 1;
      return true;
    }
    // ">>" comes back as a Keyword so that the dictionary loop above can recognise its end.
    if (c == '>' && pos_ + 1 < data_.size() && data_[pos_ + 1] == '>') {
      pos_ += 2;
      out = Value::Of(Value::Keyword, 0, ">>");
      return true;
    }
    // ']' is checked before each item. An array with no closing bracket fails once the items run
    // out.
    if (c == '[') {
      ++pos_;
      out = Value::Of(Value::Array);
      for (;;) {
        SkipSpace();
        if (pos_ < data_.size() && data_[pos_] == ']') {
          ++pos_;
          return true;
        }
        Value item;
        if (!NextWithRefs(item)) return false;
        out.items.push_back(std::move(item));
      }
    }
    const qsizetype start = pos_;
    while (pos_ < data_.size() && !IsSpace(data_[pos_]) && !IsDelimiter(data_[pos_])) ++pos_;
    // Taking the single byte as a keyword guarantees the cursor always moves, so callers that loop
    // on Next cannot stall.
    if (pos_ == start) {  // a stray delimiter such as ']' or '}'
      ++pos_;
      out = Value::Of(Value::Keyword, 0, data_.mid(start, 1));
      return true;
    }
    const QByteArray word = data_.mid(start, pos_ - start);
    bool isNumber = false;
    const double number = word.toDouble(&isNumber);
    out = isNumber ? Value::Of(Value::Number, number) : Value::Of(Value::Keyword, 0, word);
    return true;
  }

  // Like Next, but "n g R" becomes a reference.
  bool NextWithRefs(Value& out) {
    // Only a Number can start a reference; every other kind is returned unchanged.
    if (!Next(out)) return false;
    if (out.kind != Value::Number) return true;
    // Lookahead: reads two more tokens and rewinds if they are not "<number> R". In "[1 2 3]" the
    // 1 stays a Number and 2 is read again as the next item.
    const qsizetype saved = pos_;
    Value generation, r;
    if (Next(generation) && generation.kind == Value::Number && Next(r) && r.kind == Value::Keyword &&
        r.text == "R") {
      // The generation number is checked to be a number and then discarded.
      const int number = static_cast<int>(std::lround(out.number));
      out = Value::Of(Value::Ref);
      out.ref = number;
      return true;
    }
    pos_ = saved;
    return true;
  }

 private:
  // A '%' comment runs to the end of its line. Bytes inside literal strings never get here,
  // because LiteralString reads them itself.
  void SkipSpace() {
    while (pos_ < data_.size()) {
      if (IsSpace(data_[pos_])) {
        ++pos_;
      } else if (data_[pos_] == '%') {
        while (pos_ < data_.size() && data_[pos_] != '\n' && data_[pos_] != '\r') ++pos_;
      } else {
        break;
      }
    }
  }

  // `depth` counts unescaped nested parentheses, so "(a(b)c)" gives "a(b)c". The byte after a
  // backslash is kept as it is, so "\n" yields 'n'. An unterminated string returns false.
  bool LiteralString(Value& out) {
    int depth = 0;
    out = Value::Of(Value::String);
    for (++pos_; pos_ < data_.size(); ++pos_) {
      const char c = data_[pos_];
      if (c == '\\') {
        ++pos_;
        if (pos_ < data_.size()) out.text += data_[pos_];
      } else if (c == '(') {
        ++depth;
        out.text += c;
      } else if (c == ')') {
        // Only a ')' at depth zero ends the string; a nested one is kept as text.
        if (depth-- == 0) {
          ++pos_;
          return true;
        }
        out.text += c;
      } else {
        out.text += c;
      }
    }
    return false;
  }

  // A reference member, so the referenced buffer must stay alive and unchanged while this Tokens
  // is used.
  const QByteArray& data_;
  qsizetype pos_;
};

// The PDF matrix [a b c d e f]; the defaults are the identity.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  // this, then `outer` (PDF's row-vector convention: p' = p * this * outer).
  Matrix Then(const Matrix& outer) const {
    // Matrix product with this matrix applied first. A translation with e = 10 followed by outer a
    // = 2 gives e = 20.
    return {a * outer.a + b * outer.c,           a * outer.b + b * outer.d,
            c * outer.a + d * outer.c,           c * outer.b + d * outer.d,
            e * outer.a + f * outer.c + outer.e, e * outer.b + f * outer.d + outer.f};
  }
};

// Precondition: at least six items, which the callers check first. Non-number items read as 0.
Matrix MatrixFrom(const std::vector<Value>& numbers) {
  return {numbers[0].number, numbers[1].number, numbers[2].number,
          numbers[3].number, numbers[4].number, numbers[5].number};
}

class PdfFile {
 public:
  bool Load(const QString& path, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      error = "cannot open " + path;
      return false;
    }
    // Every position stored below indexes into this buffer, so it is kept for the object's
    // lifetime.
    data_ = file.readAll();
    // Objects in file order; stream data is stepped over so that bytes in it
    // that happen to read "12 0 obj" are never taken for an object.
    static const QRegularExpression header(R"((?:^|[\r\n ])(\d+)\s+\d+\s+obj\b)");
    // Latin-1 maps each byte to one character, so regex offsets are byte offsets into data_.
    const QString text = QString::fromLatin1(data_);
    qsizetype pos = 0;
    for (;;) {
      const auto match = header.match(text, pos);
      if (!match.hasMatch()) break;
      const int number = match.captured(1).toInt();
      // A later header with the same object number replaces the earlier position.
      objects_[number] = match.capturedEnd(0);
      pos = match.capturedEnd(0);
      Value value;
      qsizetype streamStart = -1;
      // For a stream, the scan resumes at "endstream". With no "endstream" anywhere, scanning
      // stops and only the objects already found remain.
      if (Object(number, value, &streamStart) && streamStart >= 0) {
        const qsizetype end = data_.indexOf("endstream", streamStart);
        if (end < 0) break;
        pos = end;
      }
    }
    // False with `error` left empty when no object header matched; FindPageImages then supplies
    // the message.
    return !objects_.empty();
  }

  // The object's value; streams keep their data position in `streamStart`.
  bool Object(int number, Value& value, qsizetype* streamStart = nullptr) const {
    const auto it = objects_.find(number);
    if (it == objects_.end()) return false;
    Tokens tokens(data_, it->second);
    if (!tokens.NextWithRefs(value)) return false;
    if (streamStart != nullptr) {
      *streamStart = -1;
      Value keyword;
      // A second tokenizer starts right after the value and looks for the "stream" keyword.
      Tokens after(data_, tokens.Position());
      if (after.Next(keyword) && keyword.kind == Value::Keyword && keyword.text == "stream") {
        qsizetype pos = after.Position();
        // Skips the single CRLF or LF that follows "stream", so the data starts at its first byte.
        if (pos < data_.size() && data_[pos] == '\r') ++pos;
        if (pos < data_.size() && data_[pos] == '\n') ++pos;
        *streamStart = pos;
      }
    }
    return true;
  }

  // Follows one level of reference only. The result is either `value` itself or `storage`, so the
  // caller must keep `storage` alive while using it. An unknown object resolves to Null.
  const Value& Resolve(const Value& value, Value& storage) const {
    if (value.kind != Value::Ref) return value;
    if (!Object(value.ref, storage)) storage = Value{};
    return storage;
  }

  bool StreamData(int number, Value& dict, QByteArray& out, QString& error) const {
    qsizetype start = -1;
    if (!Object(number, dict, &start) || start < 0 || dict.kind != Value::Dict) {
      error = QString("object %1 is not a stream").arg(number);
      return false;
    }
    Value storage;
    const Value* lengthValue = dict.Get("Length");
    // Length may be indirect. A Length that resolves to Null gives number 0, so the stream is
    // taken as empty rather than rejected.
    const qsizetype length =
        lengthValue != nullptr ? static_cast<qsizetype>(Resolve(*lengthValue, storage).number) : -1;
    if (length < 0 || start + length > data_.size()) {
      error = QString("stream %1 has no usable length").arg(number);
      return false;
    }
    const QByteArray raw = data_.mid(start, length);
    const Value* filter = dict.Get("Filter");
    QByteArray filterName;
    // Filter may be a name or a one-element array. Any other array leaves the name empty and ends
    // in the unknown-filter error.
    if (filter != nullptr && filter->kind == Value::Name) filterName = filter->text;
    if (filter != nullptr && filter->kind == Value::Array && filter->items.size() == 1)
      filterName = filter->items[0].text;
    if (filter == nullptr) {
      out = raw;
      return true;
    }
    if (filterName != "FlateDecode") {
      error = QString("stream %1 uses an unknown filter").arg(number);
      return false;
    }
    return Inflate(raw, out, error);
  }

  std::vector<int> ObjectNumbers() const {
    std::vector<int> numbers;
    for (const auto& entry : objects_) numbers.push_back(entry.first);
    return numbers;
  }

 private:
  static bool Inflate(const QByteArray& in, QByteArray& out, QString& error) {
    // Expects zlib-wrapped data and inflates it in 64 KiB chunks while inflate returns Z_OK. Only
    // Z_STREAM_END counts as success, so truncated input ends with an error.
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    std::array<char, 1 << 16> chunk;
    int status = Z_OK;
    while (status == Z_OK) {
      z.next_out = reinterpret_cast<Bytef*>(chunk.data());
      z.avail_out = chunk.size();
      status = inflate(&z, Z_NO_FLUSH);
      out.append(chunk.data(), static_cast<qsizetype>(chunk.size() - z.avail_out));
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END) error = "a compressed stream is damaged";
    return status == Z_STREAM_END;
  }

  QByteArray data_;
  std::map<int, qsizetype> objects_;  // object number -> position after "obj"
};

// One drawing of an image XObject, with the matrix in force when Do ran.
struct ImageUse {
  int object = 0;
  Matrix ctm;  // maps the image's unit square onto the page, in points
};

// Operands pile up until an operator arrives. Only q, Q, cm, BI and Do act; every other operator
// just discards its operands.
bool WalkContent(const PdfFile& pdf, const QByteArray& content, const Value& resources, Matrix ctm,
                 std::vector<ImageUse>& uses, QString& error, int depth = 0) {
  // The depth limit stops recursion through Forms that draw each other.
  if (depth > 8) {
    error = "forms nested too deeply";
    return false;
  }
  Value storage;
  const Value* xobjectsEntry = resources.Get("XObject");
  Value xobjectStorage;
  // With no XObject resources this stays an empty Null value, so any Do fails.
  const Value& xobjects = xobjectsEntry != nullptr ? pdf.Resolve(*xobjectsEntry, xobjectStorage) : storage;

  // The graphics-state stack for q/Q. Entries still open when the content ends are ignored.
  std::vector<Matrix> saved;
  std::vector<Value> operands;
  Tokens tokens(content, 0);
  Value token;
  while (tokens.Next(token)) {
    if (token.kind != Value::Keyword) {
      operands.push_back(std::move(token));
      continue;
    }
    const QByteArray& op = token.text;
    if (op == "q") {
      saved.push_back(ctm);
    } else if (op == "Q") {
      if (saved.empty()) {
        error = "unbalanced Q in a content stream";
        return false;
      }
      ctm = saved.back();
      saved.pop_back();
    } else if (op == "cm") {
      if (operands.size() != 6) {
        error = "cm without six numbers";
        return false;
      }
      // The new matrix is applied inside the current one. For example, "2 0 0 2 10 10 cm" with an
      // identity ctm gives a = d = 2 and e = f = 10.
      ctm = MatrixFrom(operands).Then(ctm);
    } else if (op == "BI") {
      error = "inline images are not understood";
      return false;
    } else if (op == "Do") {
      // The XObject's name is the last operand, looked up without its '/'.
      const Value* ref = operands.empty() ? nullptr : xobjects.Get(operands.back().text);
      if (ref == nullptr || ref->kind != Value::Ref) {
        error = "Do names an unknown XObject";
        return false;
      }
      Value dict;
      QByteArray formContent;
      if (!pdf.Object(ref->ref, dict) || dict.kind != Value::Dict || dict.Get("Subtype") == nullptr) {
        error = "an XObject cannot be read";
        return false;
      }
      // Image XObjects are recorded with the current matrix. Subtypes other than Image and Form
      // are passed over without a record.
      if (dict.Get("Subtype")->text == "Image") {
        uses.push_back({ref->ref, ctm});
      } else if (dict.Get("Subtype")->text == "Form") {
        // Reparses the same object into `dict` and also fetches its decoded content.
        if (!pdf.StreamData(ref->ref, dict, formContent, error)) return false;
        Matrix formMatrix;
        if (const Value* m = dict.Get("Matrix"); m != nullptr && m->items.size() == 6)
          formMatrix = MatrixFrom(m->items);
        Value formResourcesStorage;
        const Value* formResources = dict.Get("Resources");
        const Value& inner =
            formResources != nullptr ? pdf.Resolve(*formResources, formResourcesStorage) : resources;
        // The Form's own Matrix applies first, inside the current transformation.
        if (!WalkContent(pdf, formContent, inner, formMatrix.Then(ctm), uses, error, depth + 1)) return false;
      }
    }
    // Each operator consumes its operands, whether or not it was handled.
    operands.clear();
  }
  return true;
}

bool FindPageImages(const QString& pdfFile, int& pageCount, double& widthPt, double& heightPt,
                    std::vector<ImageUse>& uses, QString& error) {
  PdfFile pdf;
  if (!pdf.Load(pdfFile, error)) {
    if (error.isEmpty()) error = "no objects in " + pdfFile;
    return false;
  }
  pageCount = 0;
  Value page;
  // Every object is checked for /Type /Page; when there are several, the last one is kept but only
  // the count is used.
  for (int number : pdf.ObjectNumbers()) {
    Value value;
    if (!pdf.Object(number, value) || value.kind != Value::Dict) continue;
    const Value* type = value.Get("Type");
    if (type != nullptr && type->kind == Value::Name && type->text == "Page") {
      ++pageCount;
      page = value;
    }
  }
  if (pageCount != 1) return true;  // the caller judges the count

  const Value* box = page.Get("MediaBox");
  if (box == nullptr || box->items.size() != 4) {
    error = "the page has no MediaBox";
    return false;
  }
  // MediaBox [x0 y0 x1 y1]: for example, [0 0 595 842] gives 595 by 842 points.
  widthPt = box->items[2].number - box->items[0].number;
  heightPt = box->items[3].number - box->items[1].number;

  Value resourcesStorage, none;
  const Value* resourcesEntry = page.Get("Resources");
  // Only the page's own Resources entry is read; without one, the resources are empty.
  const Value& resources = resourcesEntry != nullptr ? pdf.Resolve(*resourcesEntry, resourcesStorage) : none;
  std::vector<int> contentObjects;
  if (const Value* contents = page.Get("Contents"); contents != nullptr) {
    if (contents->kind == Value::Ref) contentObjects.push_back(contents->ref);
    // Contents is one reference or an array of them. Array items that are not references give
    // object 0.
    for (const Value& item : contents->items) contentObjects.push_back(item.ref);
  }
  QByteArray content;
  for (int number : contentObjects) {
    Value dict;
    QByteArray part;
    if (!pdf.StreamData(number, dict, part, error)) return false;
    // A newline between parts keeps a token at the end of one stream from joining the first token
    // of the next.
    content += part + '\n';
  }
  // Shifts the MediaBox corner to the origin, so image positions are measured from the box.
  Matrix pageOrigin;
  pageOrigin.e = -box->items[0].number;
  pageOrigin.f = -box->items[1].number;
  return WalkContent(pdf, content, resources, pageOrigin, uses, error);
}

}  // namespace

// The same timeout applies to starting and to finishing. A process still running afterwards is
// killed. Output is returned only on a normal exit with code 0.
QByteArray RunTool(const QString& program, const QStringList& arguments, bool& ok, int timeoutMs) {
  QProcess process;
  process.start(program, arguments);
  ok = process.waitForStarted(timeoutMs) && process.waitForFinished(timeoutMs) &&
       process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished(1000);
  }
  return ok ? process.readAllStandardOutput() : QByteArray();
}

bool ReadPdfPage(const QString& pdfFile, int dpi, PdfPage& page, QString& error) {
  // The page is reset first, so a failure leaves no half-filled result.
  page = PdfPage{};
  bool ok = false;
  const QString info = QString::fromUtf8(RunTool("pdfinfo", {pdfFile}, ok));
  if (!ok) {
    error = "pdfinfo failed on " + pdfFile;
    return false;
  }
  static const QRegularExpression titleLine(R"(^Title:\s*(.*)$)", QRegularExpression::MultilineOption);
  // The text after "Title:" on pdfinfo's line, or empty when there is none.
  page.title = titleLine.match(info).captured(1).trimmed();

  std::vector<ImageUse> uses;
  if (!FindPageImages(pdfFile, page.pageCount, page.widthPt, page.heightPt, uses, error)) return false;
  // Any page count other than one returns success with no images; the caller judges the count.
  if (page.pageCount != 1) return true;

  QImageReader::setAllocationLimit(1024);  // a whole 1200 dpi page, in megabytes
  QTemporaryDir folder;
  // The "img" prefix inside the temporary folder lets the image files be found with img-*; the
  // folder is removed when `folder` goes out of scope.
  RunTool("pdfimages", {pdfFile, folder.filePath("img")}, ok);
  if (!ok) {
    error = "pdfimages failed on " + pdfFile;
    return false;
  }
  QStringList files = QDir(folder.path()).entryList({"img-*"}, QDir::Files, QDir::Name);
  // Files and drawn images are paired by index, so the two counts must agree.
  if (files.size() != static_cast<qsizetype>(uses.size())) {
    error = QString("pdfimages wrote %1 images, the page draws %2").arg(files.size()).arg(uses.size());
    return false;
  }
  // 72 points to the inch; at 600 dpi one point is 8.333 pixels.
  const double pixelsPerPoint = dpi / 72.0;
  for (std::size_t i = 0; i < uses.size(); ++i) {
    PlacedImage placed;
    if (!placed.pixels.load(folder.filePath(files[static_cast<qsizetype>(i)]))) {
      error = "cannot load " + files[static_cast<qsizetype>(i)];
      return false;
    }
    // The unit square's corners on the page: (u, v) -> (a u + c v + e, b u + d v + f).
    const Matrix& m = uses[i].ctm;
    // Upright means a positive scale plus a translation only: no rotation, shear or mirroring.
    placed.upright = m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0;
    const double minX = std::min(m.e, m.e + m.a), maxX = std::max(m.e, m.e + m.a);
    const double minY = std::min(m.f, m.f + m.d), maxY = std::max(m.f, m.f + m.d);
    placed.left = minX * pixelsPerPoint;
    // PDF y grows upward from the bottom. On an 842 pt page, an image with f = 742 and d = 100 has
    // maxY 842, so its top is 0.
    placed.top = (page.heightPt - maxY) * pixelsPerPoint;
    placed.width = (maxX - minX) * pixelsPerPoint;
    placed.height = (maxY - minY) * pixelsPerPoint;
    page.images.push_back(std::move(placed));
  }
  return true;
}

QString CompareWithBitmap(const PdfPage& page, const PageBitmap& bitmap, QPoint topLeft) {
  // Positions come from decimal numbers in the content stream; a pixel's
  // worth of drift is a real misplacement, a millionth is printing noise.
  constexpr double kTolerance = 1e-3;
  // Rounds to the nearest whole number and accepts values within 0.001. For example, 10.0004 gives
  // 10, while 10.002 is rejected.
  const auto whole = [](double v, long& out) {
    out = std::lround(v);
    return std::fabs(v - static_cast<double>(out)) < kTolerance;
  };
  // The table colours are made opaque so they compare with the printed pixels, which are also
  // forced opaque below.
  const QRgb colours[2] = {0xFF000000u | bitmap.colorTable[0], 0xFF000000u | bitmap.colorTable[1]};
  const auto bitmapColour = [&](long column, long row) {
    // One bit per pixel, most significant bit first. For example, column 9 is byte 1, bit 6 of its
    // row.
    const std::uint8_t byte = bitmap.bits[static_cast<std::size_t>(row) * bitmap.bytesPerLine + column / 8];
    return colours[(byte >> (7 - column % 8)) & 1];
  };
  // Marks bitmap pixels painted by some image. Overlapping images are allowed as long as each of
  // them matches.
  std::vector<bool> covered(static_cast<std::size_t>(bitmap.width) * bitmap.height, false);

  for (std::size_t i = 0; i < page.images.size(); ++i) {
    const PlacedImage& image = page.images[i];
    long left, top, width, height;
    if (!image.upright || !whole(image.left, left) || !whole(image.top, top) || !whole(image.width, width) ||
        !whole(image.height, height)) {
      return QString("image %1 is not upright on whole pixels: %2,%3 %4x%5")
          .arg(i)
          .arg(image.left)
          .arg(image.top)
          .arg(image.width)
          .arg(image.height);
    }
    if (width != image.pixels.width() || height != image.pixels.height())
      return QString("image %1 is scaled: %2x%3 samples on %4x%5 pixels")
          .arg(i)
          .arg(image.pixels.width())
          .arg(image.pixels.height())
          .arg(width)
          .arg(height);
    // Moves the image's page position into bitmap coordinates.
    const long x0 = left - topLeft.x(), y0 = top - topLeft.y();
    if (x0 < 0 || y0 < 0 || x0 + width > bitmap.width || y0 + height > bitmap.height)
      return QString("image %1 at %2,%3 (%4x%5) lies outside the bitmap at %6,%7")
          .arg(i)
          .arg(left)
          .arg(top)
          .arg(width)
          .arg(height)
          .arg(topLeft.x())
          .arg(topLeft.y());
    for (long r = 0; r < height; ++r) {
      for (long c = 0; c < width; ++c) {
        const QRgb printed = image.pixels.pixel(static_cast<int>(c), static_cast<int>(r)) | 0xFF000000u;
        const QRgb expected = bitmapColour(x0 + c, y0 + r);
        if (printed != expected)
          return QString("bitmap pixel %1,%2 printed as #%3, expected #%4")
              .arg(x0 + c)
              .arg(y0 + r)
              .arg(printed & 0xFFFFFFu, 6, 16, QChar('0'))
              .arg(expected & 0xFFFFFFu, 6, 16, QChar('0'));
        covered[static_cast<std::size_t>(y0 + r) * bitmap.width + (x0 + c)] = true;
      }
    }
  }
  // Every pixel that no image painted must be white in the bitmap itself.
  for (long r = 0; r < bitmap.height; ++r) {
    for (long c = 0; c < bitmap.width; ++c) {
      if (!covered[static_cast<std::size_t>(r) * bitmap.width + c] &&
          (bitmapColour(c, r) & 0xFFFFFFu) != 0xFFFFFFu)
        return QString("bitmap pixel %1,%2 is not printed").arg(c).arg(r);
    }
  }
  return {};
}
