// What every window test needs: a fresh module state, a stub world and the
// window, plus small STL files on disk.
#pragma once

#include <QTemporaryDir>
#include <QtTest>
#include <fstream>
#include <memory>
#include <string>

// Before Unit1.h: the builder names the type StlImage, which the module
// variable of the same name hides afterwards.
#include "model/tests/stl_builder.h"
#include "ui/Unit1.h"
#include "ui/tests/stub_outside_world.h"

struct WindowFixture {
  StubOutsideWorld world;
  std::unique_ptr<TForm1> form;

  WindowFixture() {
    ResetModuleState();
    Printer = world.metrics;
    form = std::make_unique<TForm1>(world);
    Form1 = form.get();
  }
  ~WindowFixture() {
    form.reset();
    ResetModuleState();
  }
};

inline QString Utf8(const char* s) { return QString::fromUtf8(s); }

// Writes `bytes` as a file in `dir`; returns its path.
inline std::string WriteFile(const QTemporaryDir& dir, const char* name, const std::vector<std::byte>& bytes) {
  const std::string path = dir.filePath(QString::fromLatin1(name)).toStdString();
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// A closed box from (0, 0, 0) to (w, d, h): 12 facets.
inline std::string WriteBox(const QTemporaryDir& dir, const char* name, float w, float d, float h) {
  return WriteFile(dir, name, BuildStlBytes(BoxFacets({0, 0, 0}, {w, d, h}), "box"));
}
