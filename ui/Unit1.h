// Unit1: the main window TForm1, its 52 components, its handlers, and the
// module state every handler shares.
//
// The module variables keep the names of the design. `StlImage` is both the
// model's type and the variable: after this header the variable hides the
// type, so write `struct StlImage` where the type is meant. This header
// includes every core header that names the type first, so including it
// before or after them is safe.
#pragma once

#include <QObject>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/message_sink.h"
#include "model/model_bounds.h"
#include "model/model_summary.h"
#include "model/stl_image.h"
#include "model/stl_reader.h"
#include "print/page_metrics.h"
#include "print/slice_sequence.h"
#include "slicer/facet_height_index.h"
#include "slicer/page_bitmap.h"
#include "slicer/plane_intersection.h"
#include "slicer/segment.h"
#include "slicer/slice_fill.h"
#include "ui/fitted_text.h"
#include "ui/outside_world.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTimer;
class PreviewImage;
class TPanel;
class TForm1;

// Control-state codes, the argument of SetControlState.
inline constexpr int StateNoModel = 0;
inline constexpr int StateModelReady = 1;
inline constexpr int StatePrinting = 2;
inline constexpr int StateStopped = 3;

// ---- Module state of Unit1 (one set for the program) ----
extern bool ModelLoaded;
extern StlImage StlImage;  // hides the type from here on: use `struct StlImage`
extern Float3 ModelMin, ModelMax;
// Built from the image after every load and every transform; the cut visits
// only the facets it names.
extern FacetHeightIndex FacetIndex;

extern std::vector<Segment> Segments;
extern std::uint32_t SegmentCount;
extern Float2 SegMin, SegMax;
extern double ScanY;
// Shared so that the preview keeps showing the bits it was drawn from even
// after the cycle has let go of them (a modal box may paint it meanwhile).
extern std::shared_ptr<PageBitmap> SliceBitmap;

// The printer's four metrics; the names below alias its fields.
extern PrinterMetrics Printer;
extern std::int32_t& PrinterDpiX;
extern std::int32_t& PrinterDpiY;
extern std::int32_t& PageWidthPx;
extern std::int32_t& PageHeightPx;

extern float SliceIncrement;
// The numbering of the current run; the names below alias its fields.
extern SliceNumbers SliceRun;
extern std::uint32_t& SliceCount;
extern std::uint32_t& FirstSlice;
extern std::uint32_t& NextSlice;
extern std::uint32_t& LastSlice;
extern double& SliceZ;

extern std::uint32_t DelayTenths;
extern std::uint32_t DelayElapsed;

extern TForm1* Form1;

// The start values of every module variable above, except Form1 and the
// printer metrics (read from the printer). For tests between windows.
void ResetModuleState();

// ---- Non-visual components ----

// The file-open dialog's settings and the file it holds; the dialog itself
// runs through OutsideWorld::RunOpenDialog.
class TOpenDialog : public QObject {
 public:
  using QObject::QObject;
  std::string Filter = "Arquivo STL (*.stl)|*.stl|Todos os Arquivos  (*.*)|*.*";
  int FilterIndex = 0;
  std::string FileName;
};

class TPrinterSetupDialog : public QObject {
 public:
  using QObject::QObject;
};

// Holds the print colour: red in the lowest byte, then green, then blue.
class TColorDialog : public QObject {
 public:
  using QObject::QObject;
  std::uint32_t Color = 0;
};

// Where the slice's top-left corner lands on the printed page, printer pixels.
struct PageOffset {
  std::int32_t PageOffsetX = 0;
  std::int32_t PageOffsetY = 0;
};

// The tag of a control (0 when it has none).
int TagOf(const QObject* control);

class TForm1 : public QWidget {
 public:
  explicit TForm1(OutsideWorld& world, QWidget* parent = nullptr);
  ~TForm1() override;

  // ---- The 52 components, in declaration order ----
  TOpenDialog* OpenDialog1 = nullptr;
  TPrinterSetupDialog* PrinterSetupDialog1 = nullptr;
  QPushButton* ButtonProcurar = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QLineEdit* EditPrimeiraFatia = nullptr;
  QPushButton* ButtonImprimir = nullptr;
  QLineEdit* EditUltimaFatia = nullptr;
  QPushButton* ButtonImpressora = nullptr;
  QPushButton* ButtonCancelar = nullptr;
  QTimer* Timer1 = nullptr;
  TLabel* Label1 = nullptr;
  QPushButton* ButtonPausar = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QRadioButton* RadioButton1 = nullptr;
  QRadioButton* RadioButton2 = nullptr;
  QLineEdit* EditIncremento = nullptr;
  TLabel* Label2 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLineEdit* EditDelay = nullptr;
  QPushButton* ButtonRotacionaX = nullptr;
  QPushButton* ButtonRotacionaY = nullptr;
  QPushButton* ButtonRotacionaZ = nullptr;
  QPushButton* ButtonEscalaX = nullptr;
  QPushButton* ButtonEscalaY = nullptr;
  QPushButton* ButtonEscalaZ = nullptr;
  QLineEdit* EditRotacionaX = nullptr;
  QLineEdit* EditRotacionaY = nullptr;
  QLineEdit* EditRotacionaZ = nullptr;
  QLineEdit* EditEscalaX = nullptr;
  QLineEdit* EditEscalaY = nullptr;
  QLineEdit* EditEscalaZ = nullptr;
  TLabel* Label3 = nullptr;
  QPushButton* ButtonIncFatia = nullptr;
  QPushButton* ButtonDecFatia = nullptr;
  QLineEdit* EditProximaFatia = nullptr;
  TLabel* LabelPrimeiraFatia = nullptr;
  TLabel* LabelProximaFatia = nullptr;
  TLabel* LabelUltimaFatia = nullptr;
  PreviewImage* Image1 = nullptr;
  TLabel* Label4 = nullptr;
  TColorDialog* ColorDialog = nullptr;
  TPanel* PanelCor = nullptr;
  QScrollArea* ScrollBox1 = nullptr;
  QComboBox* ComboBoxZoom = nullptr;
  TLabel* Label5 = nullptr;
  QCheckBox* CheckBoxImprimir = nullptr;
  QLineEdit* EditOffsetX = nullptr;
  QLineEdit* EditOffsetY = nullptr;
  TLabel* Label6 = nullptr;
  TLabel* Label7 = nullptr;
  TPanel* PanelGL = nullptr;
  QPushButton* Button1 = nullptr;

  // ---- The 20 published handlers ----
  void ButtonProcurarClick(QObject* Sender);          // browse_and_state.cpp
  void ButtonImprimirClick(QObject* Sender);          // print_cycle.cpp
  void ButtonImpressoraClick(QObject* Sender);        // browse_and_state.cpp
  void ButtonCancelarClick(QObject* Sender);          // delay_handlers.cpp
  void ButtonPausarClick(QObject* Sender);            // delay_handlers.cpp
  void Timer1Timer(QObject* Sender);                  // delay_handlers.cpp
  void ProgressBar1MouseDown(QObject* Sender, Qt::MouseButton Button, int X, int Y);  // delay_handlers.cpp
  void EditIncrementoChange(QObject* Sender);         // increment_handlers.cpp
  void EditIncrementoEnter(QObject* Sender);          // increment_handlers.cpp
  void EditIncrementoExit(QObject* Sender);           // increment_handlers.cpp
  void EditDelayExit(QObject* Sender);                // delay_handlers.cpp
  void EscalaRotaciona(QObject* Sender);              // transform_handlers.cpp
  void ButtonIncFatiaClick(QObject* Sender);          // increment_handlers.cpp
  void ButtonDecFatiaClick(QObject* Sender);          // increment_handlers.cpp
  void FiltroTeclas(QObject* Sender, char& Key);      // key_filters.cpp
  void FiltroTeclasPositivas(QObject* Sender, char& Key);  // key_filters.cpp
  void PanelCorClick(QObject* Sender);                // key_filters.cpp
  void MudarZoom(QObject* Sender);                    // preview.cpp
  void Button1Click(QObject* Sender);                 // preview.cpp
  void OffsetChange(QObject* Sender);                 // preview.cpp

  // ---- Methods ----
  // The core reader on the file OpenDialog1 holds: file size, 0 (refused,
  // model untouched) or -1 (model already released).
  std::int64_t ReadStlFile();
  void ComputeModelBounds();
  void ShowModelInfo();
  // Cuts the model at SliceZ in the direction of RadioButton1 into Segments
  // and SegmentCount.
  void IntersectSlicePlane();
  void ComputeSegmentBounds();
  void SortCrossings(float* Crossings, std::uint32_t CrossingCount);
  // The blank page in the print colour, as the new SliceBitmap.
  void CreateSliceBitmap();
  // The scan-row fill of Segments into SliceBitmap; leaves SegMin, SegMax, ScanY.
  void FillSliceBitmap();
  void SetControlState(int code);
  // The first call of a run; false when the run must not start.
  bool StartRun();                                    // print_cycle.cpp
  // One print job of one page (no bitmap: a blank page). False, after the
  // error box, when the page did not reach the print service.
  bool PrintSlicePage(const std::string& title, const PageBitmap* bitmap, std::int32_t x,
                      std::int32_t y);                // print_cycle.cpp
  // Re-reads the current printer's metrics into the module state.
  void ReadPrinterMetrics();
  // Browse's load of the file its dialog chose: the reader's result (file
  // size, 0 refused, -1 model dropped), the window updated to match
  // (browse_and_state.cpp, as the one below).
  std::int64_t LoadModelFile(const std::string& fileName, QObject* Sender);
  // A model named from outside the window (the program's file argument, a
  // file dropped on it) loads exactly as Browse loads it: a refused file
  // reopens Browse's dialog on it. Ignored while Browse is off (during a run).
  void OpenModelFile(const std::string& fileName);

  // A run held on a page that did not reach the print service: says so and
  // leaves only what can act (Continue retries the page, Cancel ends the run).
  void HoldRun();                                     // print_cycle.cpp
  // Continue on a held run: the same slice once more, then the run goes on.
  void RetryHeldPage();                               // delay_handlers.cpp
  // True while the run is held on a page that was not printed.
  bool PageHeld = false;
  // Whether the user has been told this run's PDF folder.
  bool RunFolderShown = false;

  // Preview steps.
  float PreviewZoom() const;
  void SizePreview(float zoom);
  // Image1 shows the still blank page (white) until the next RedrawPreview.
  void ShowBlankPreview();
  PageOffset RedrawPreview(float zoom);
  // Index of the zoom item whose text equals the combo box's text, or -1.
  int ZoomItemIndex() const;

  // The control holding the keyboard focus in the window (the VCL's
  // ActiveControl), or nullptr.
  QWidget* ActiveControl() const;

  OutsideWorld& World;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateComponents();
  void LayOutComponents();
  void WireEvents();
  bool FilterKeyPress(QObject* watched, QEvent* event);
};
