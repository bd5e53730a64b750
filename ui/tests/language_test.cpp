// What differs between the two language builds, seen through the window and
// the real Qt seam: texts (accents included), the two hint details and the
// layout values. The same file runs in both test programs.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "ui/panel.h"
#include "ui/tests/window_fixture.h"
#include "ui/tests/window_tests.h"
// After Unit1.h (through the fixture): they name the model type.
#include "model/texts.h"
#include "ui/qt_outside_world.h"

namespace {

// This build's text of a pair.
QString Pick(const char* english, const char* portuguese) { return Utf8(kPortuguese ? portuguese : english); }

// Two boxes 10 x 10 apart in height, z 0..1.5 and 3.5..4.5: with increment 1
// from the top the slices lie at 4.5, 3.5, 2.5, 1.5 and 0.5, and slice 3
// (2.5) falls in the gap between them.
std::vector<TestFacet> TwoBoxes() {
  // The lower box spans z 0 to 1.5. The upper box's facets go after it, so both boxes load as one
  // model from a single facet list.
  std::vector<TestFacet> facets = BoxFacets({0, 0, 0}, {10, 10, 1.5f});
  const std::vector<TestFacet> upper = BoxFacets({0, 0, 3.5f}, {10, 10, 4.5f});
  facets.insert(facets.end(), upper.begin(), upper.end());
  return facets;
}

}  // namespace

// dir_ lives as long as the test object, so every STL file written by Load or by a test stays
// readable for the whole run; each test builds its own WindowFixture.
class LanguageTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

  // Writes the facets as a binary STL into dir_ and queues its path as the answer to the next open
  // dialog, so clicking Browse loads it without a real dialog. Clearing boxes afterwards drops the
  // open record and any loading messages, so the calling test compares only the boxes its own
  // steps produce.
  void Load(WindowFixture& fx, const std::vector<TestFacet>& facets) {
    fx.world.openAnswers.push_back(WriteFile(dir_, "model.stl", BuildStlBytes(facets)));
    fx.form->ButtonProcurar->click();
    QVERIFY(ModelLoaded);
    fx.world.boxes.clear();
  }

 private slots:
  // Runs before every test. It resets the default QLocale to C, so anything formatted through the
  // default locale reads the same on every host.
  void init() { QLocale::setDefault(QLocale::c()); }

  // The real seam titles its error box with this build's caption.
  void errorBoxCaption() {
    // This is the real seam, not the recording fixture. Its ShowError opens a modal message box,
    // which would wait for a user without the timer below.
    QtOutsideWorld world;
    QString title, text;
    int icon = -1;
    // The box only exists while ShowError waits on it, so a timer polls every 10 ms from inside
    // that modal wait to find the box, read it and close it.
    QTimer closer;
    closer.setInterval(10);
    connect(&closer, &QTimer::timeout, [&] {
      // Until the box is up there is no active modal widget, and early ticks return without doing
      // anything.
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      // Accepting the box closes it, which lets ShowError return to the test.
      box->accept();
    });
    closer.start();
    // The timer can fire only while this call keeps the box open, so title, text and icon are
    // filled in before the call returns.
    world.ShowError(Texts().fileMustBeBinary);
    // Stopping the timer here keeps it from firing into later tests once the lambda's captured
    // locals are gone.
    closer.stop();
    QCOMPARE(title, Pick("Error", "Erro"));
    // icon was stored as an int, so the enum is cast to compare like with like.
    QCOMPARE(icon, static_cast<int>(QMessageBox::Critical));
    QCOMPARE(text, Pick("The file must be binary", "O arquivo deve ser binário"));
  }

  // One page runs from First to Last; "END" comes with the last slice still
  // in Label3, and the job carries the page title.
  void runTexts_data() {
    // Columns: the slice typed into both First and Last, the page title the job must carry,
    // whether that page has a drawing, and Label3's text while END is shown.
    QTest::addColumn<QString>("slice");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("hasBitmap");
    QTest::addColumn<QString>("status");
    // Slice 5 lies at z 0.5 from the top, inside the lower box. Its page has an outline and a
    // one-line status.
    QTest::newRow("slice with an outline") << "5" << Pick("Slice 5", "Fatia 5") << true
                                           << Pick("Printing Slice 5", "Imprimindo Fatia 5");
    // Slice 3 lies at z 2.5, in the gap between the boxes. The title gets the empty mark and the
    // status gets a second "(empty)" line.
    QTest::newRow("empty slice") << "3" << Pick("Slice 3 (empty)", "Fatia 3 (em branco)") << false
                                 << Pick("Printing Slice 3\n(empty)", "Imprimindo Fatia 3\n(em branco)");
  }
  void runTexts() {
    QFETCH(QString, slice);
    QFETCH(QString, title);
    QFETCH(bool, hasBitmap);
    QFETCH(QString, status);
    // Each row builds a fresh window, so no slice range or status is left over from the other row.
    WindowFixture fx;
    Load(fx, TwoBoxes());
    TForm1& f = *fx.form;
    // Setting First and Last to the same number makes the run print exactly one page.
    f.EditPrimeiraFatia->setText(slice);
    f.EditUltimaFatia->setText(slice);
    QString statusAtEnd;
    // whileShown is called while a box is being recorded. This captures Label3 at the moment END
    // appears, before anything later can change it.
    fx.world.whileShown = [&](const ShownBox&) { statusAtEnd = f.Label3->text(); };
    f.ButtonImprimir->click();
    QCOMPARE(fx.world.boxes, (std::vector<ShownBox>{{"message", kPortuguese ? "FIM" : "END"}}));
    QCOMPARE(statusAtEnd, status);
    // The fixture's world records each page sent to the printer. Exactly one is expected because
    // First equals Last.
    QCOMPARE(fx.world.pages.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(fx.world.pages[0].title), title);
    QCOMPARE(fx.world.pages[0].hasBitmap, hasBitmap);
  }

  // English rewrites the pause hint from the caption and has a Cancel hint;
  // Portuguese never rewrites the pause hint and shows no Cancel hint.
  void pauseAndCancelHints() {
    // A 5 mm box gives several slices, so after Print the run is still under way and Pause is
    // enabled.
    WindowFixture fx;
    Load(fx, BoxFacets({0, 0, 0}, {10, 10, 5}));
    TForm1& f = *fx.form;
    f.ButtonImprimir->click();
    QVERIFY(f.ButtonPausar->isEnabled());
    // Cancel's hint is checked during the run, not only at start: Portuguese keeps it empty.
    QCOMPARE(f.ButtonCancelar->toolTip(), Pick("Stop the printer process.", ""));

    const QString startHint = Pick("Pause the print process.", "Pause o intervalo entre as impressões");
    QCOMPARE(f.ButtonPausar->toolTip(), startHint);
    // In English the new hint is the caption plus the pause hint suffix: "Continue" and " the
    // print process." give "Continue the print process.". The Portuguese suffix is empty, and the
    // start hint stays.
    f.ButtonPausar->click();
    QCOMPARE(f.ButtonPausar->text(), Pick("Continue", "Continuar"));
    QCOMPARE(f.ButtonPausar->toolTip(), kPortuguese ? startHint : QStringLiteral("Continue the print process."));
    // A second click resumes the run and puts back both the Pause caption and the starting hint.
    f.ButtonPausar->click();
    QCOMPARE(f.ButtonPausar->text(), Pick("Pause", "Pausar"));
    QCOMPARE(f.ButtonPausar->toolTip(), startHint);

    // Cancelling while paused must still end with END. It must also leave the button reset to
    // Pause with its start hint, not stuck on Continue.
    f.ButtonPausar->click();  // paused, then cancelled
    f.ButtonCancelar->click();
    QCOMPARE(fx.world.boxes, (std::vector<ShownBox>{{"message", kPortuguese ? "FIM" : "END"}}));
    QCOMPARE(f.ButtonPausar->text(), Pick("Pause", "Pausar"));
    QCOMPARE(f.ButtonPausar->toolTip(), startHint);
  }

  // A text file is refused with the accented message, then the dialog reopens.
  void textStlRefusedInThisLanguage() {
    // The text begins with "solid", the mark of a text STL, which this program refuses.
    WindowFixture fx;
    const std::string text = "solid cube\nendsolid cube\n";
    // The buffer is padded with spaces to 300 bytes, so the expected refusal is the binary-file
    // error rather than a size error.
    std::vector<std::byte> bytes(300, std::byte{' '});
    std::memcpy(bytes.data(), text.data(), text.size());
    fx.world.openAnswers.push_back(WriteFile(dir_, "text.stl", bytes));
    fx.form->ButtonProcurar->click();
    // The refused load shows the accented error and then reopens the open dialog, which is why two
    // open records surround the error.
    QCOMPARE(fx.world.boxes,
             (std::vector<ShownBox>{{"open", ""},
                                    {"error", kPortuguese ? "O arquivo deve ser binário" : "The file must be binary"},
                                    {"open", ""}}));
  }

  // Accented characters arrive as those characters (one code point each).
  void accents_data() {
    // shown holds what the window or text table gives; expected holds this build's text written
    // out with its accents.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("expected");
    // A window is built inside the data function only to read its captions. The QStrings are
    // copied into the rows before the fixture is destroyed.
    WindowFixture fx;
    const TForm1& f = *fx.form;
    QTest::newRow("próxima (ButtonIncFatia hint)")
        << f.ButtonIncFatia->toolTip() << Pick("Increment next slice.", "Incrementa próxima fatia.");
    QTest::newRow("próxima (EditProximaFatia hint)")
        << f.EditProximaFatia->toolTip() << Pick("The next slice to be print.", "Próxima fatia que será impressa.");
    QTest::newRow("impressões (ButtonPausar hint)")
        << f.ButtonPausar->toolTip() << Pick("Pause the print process.", "Pause o intervalo entre as impressões");
    // Only the first 17 characters are compared, enough to reach the "é". The full hint is checked
    // in windowTexts.
    QTest::newRow("é (EditDelay hint)") << f.EditDelay->toolTip().left(17)
                                         << Pick("Here is the delay", "Aqui é o delay en");
    // This row and the next two come from the text table directly, not from a widget, because they
    // show up only as error or warning messages.
    QTest::newRow("memória (relocation failure)")
        << Utf8(Texts().relocateMemory) << Pick("Error relocate the memory", "Erro ao realocar a memória");
    QTest::newRow("Número, triângulos") << Utf8(Texts().trianglesNotMatched)
                                         << Pick("Number of triangles not matched the file size",
                                                 "Número de triângulos não bate com o tamanho do arquivo");
    QTest::newRow("é (odd scan row)") << Utf8(Texts().scanlineOdd)
                                      << Pick("Warning - Scanline-Fill is odd = ", "Warning - Scanline-Fill é Impar = ");
    QTest::newRow("Nº (Label2)") << f.Label2->text()
                                 << Pick("Increment     Nº of Slices ", "Incremento   Nº de Fatias ");
  }
  // Equality alone could pass with two wrong strings. The replacement character check below also
  // catches bytes that failed to decode.
  void accents() {
    QFETCH(QString, shown);
    QFETCH(QString, expected);
    QCOMPARE(shown, expected);
    // No replacement characters: every byte sequence decoded.
    QVERIFY(!shown.contains(QChar::ReplacementCharacter));
  }

  // Every caption and hint the window starts with, as the two builds' text
  // tables give them ("" where a build shows no hint).
  void windowTexts_data() {
    // Each row compares one caption or hint read from a fresh window with this build's entry from
    // the pair.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("expected");
    WindowFixture fx;
    const TForm1& f = *fx.form;
    // shown is read when the array is built, while fx is still alive. The english and portuguese
    // texts stay as narrow strings until Pick decodes them.
    struct Row {
      const char* what;
      QString shown;
      const char* english;
      const char* portuguese;
    };
    // The row names double as QTest row names, so each must be unique. Empty pairs assert that a
    // caption or hint is blank in both builds.
    const Row rows[] = {
        {"Label2", f.Label2->text(), "Increment     Nº of Slices ", "Incremento   Nº de Fatias "},
        {"Label1", f.Label1->text(), "0 sec", "0 seg"},
        {"LabelPrimeiraFatia", f.LabelPrimeiraFatia->text(), "First", "Primeira"},
        {"LabelProximaFatia", f.LabelProximaFatia->text(), "Next", "Proxima"},
        {"LabelUltimaFatia", f.LabelUltimaFatia->text(), "Last", "Ultima"},
        {"Label4", f.Label4->text(), "Delay 10 sec", "Delay 10 seg"},
        {"ButtonProcurar", f.ButtonProcurar->text(), "Browse", "Procurar"},
        {"ButtonProcurar hint", f.ButtonProcurar->toolTip(), "Select the STL file to load.",
         "Seleciona o arquivo STL para carrega-lo"},
        {"EditPrimeiraFatia hint", f.EditPrimeiraFatia->toolTip(),
         "The first slice to be print, must be more equal to 1.",
         "A primeira fatia que será impressa, deve ser a partir de 1."},
        {"ButtonImprimir", f.ButtonImprimir->text(), "Print", "Imprimir"},
        {"ButtonImprimir hint", f.ButtonImprimir->toolTip(), "", ""},
        {"EditUltimaFatia hint", f.EditUltimaFatia->toolTip(),
         "Last slice that will be print, left 0 or empty to disregard.",
         "Ultima fatia que será impressa, deixe 0 ou em branco para desconsiderar."},
        {"ButtonImpressora", f.ButtonImpressora->text(), "Printer", "Impressora"},
        {"ButtonImpressora hint", f.ButtonImpressora->toolTip(), "Select the printer.", "Seleciona a impressora"},
        {"ButtonCancelar", f.ButtonCancelar->text(), "Cancel", "Cancelar"},
        {"ButtonCancelar hint", f.ButtonCancelar->toolTip(), "Stop the printer process.", ""},
        {"ButtonPausar", f.ButtonPausar->text(), "Pause", "Pausar"},
        {"ButtonPausar hint", f.ButtonPausar->toolTip(), "Pause the print process.",
         "Pause o intervalo entre as impressões"},
        {"RadioButton1", f.RadioButton1->text(), "Slice from top", "Fatiar por cima"},
        {"RadioButton2", f.RadioButton2->text(), "Slice from bottom", "Fatiar por baixo"},
        {"EditDelay hint", f.EditDelay->toolTip(),
         "Here is the delay between the pages, the value is in tenths of seconds, then , 100 = 10 seconds. Only "
         "change when press ENTER or when select another thing",
         "Aqui é o delay entre as impressões em decimos de segundos, ou seja, 100 = 10 segundos. Somente Muda "
         "quando aperta ENTER ou quando seleciona outra coisa"},
        {"ButtonRotacionaX", f.ButtonRotacionaX->text(), "Rotate X", "Rotacionar X"},
        {"ButtonRotacionaY", f.ButtonRotacionaY->text(), "Rotate Y", "Rotacionar Y"},
        {"ButtonRotacionaZ", f.ButtonRotacionaZ->text(), "Rotate Z", "Rotacionar Z"},
        {"ButtonEscalaX", f.ButtonEscalaX->text(), "Scale X", "Escala X"},
        {"ButtonEscalaY", f.ButtonEscalaY->text(), "Scale Y", "Escala Y"},
        {"ButtonEscalaZ", f.ButtonEscalaZ->text(), "Scale Z", "Escala Z"},
        {"ButtonIncFatia hint", f.ButtonIncFatia->toolTip(), "Increment next slice.", "Incrementa próxima fatia."},
        {"ButtonDecFatia hint", f.ButtonDecFatia->toolTip(), "Decrement the next slice.",
         "Decrementa próxima fatia."},
        {"EditProximaFatia hint", f.EditProximaFatia->toolTip(), "The next slice to be print.",
         "Próxima fatia que será impressa."},
        {"PanelCor", f.PanelCor->text(), "Color", "Cor"},
        {"CheckBoxImprimir", f.CheckBoxImprimir->text(), "Send to Printer", "Imprimir na Impressora"},
        {"PanelGL", f.PanelGL->text(), "Future OpenGL, still in test ^^", "Futuro OpenGL ainda em teste"},
        {"Button1 hint", f.Button1->toolTip(), "If the offset will be in pixels or in milimeters",
         "Se o offset é em pixels ou em mm"},
        // The same in both builds.
        {"ButtonIncFatia", f.ButtonIncFatia->text(), ">", ">"},
        {"ButtonDecFatia", f.ButtonDecFatia->text(), "<", "<"},
        {"Button1", f.Button1->text(), "mm", "mm"},
        {"Label5", f.Label5->text(), "Zoom", "Zoom"},
        {"Label7", f.Label7->text(), "Offset X", "Offset X"},
        {"Label6", f.Label6->text(), "Offset Y", "Offset Y"},
        {"Label3", f.Label3->text(), "", ""},
        {"Edit2", f.Edit2->text(), "", ""},
        {"EditUltimaFatia", f.EditUltimaFatia->text(), "", ""},
        {"EditIncremento hint", f.EditIncremento->toolTip(), "", ""},
        {"EditOffsetX hint", f.EditOffsetX->toolTip(), "", ""},
    };
    // Pick turns each pair into this build's expected QString, so one table serves both test
    // programs.
    for (const Row& r : rows) QTest::newRow(r.what) << r.shown << Pick(r.english, r.portuguese);
  }
  // Exact comparison: leading, trailing and repeated spaces in a caption count.
  void windowTexts() {
    QFETCH(QString, shown);
    QFETCH(QString, expected);
    QCOMPARE(shown, expected);
  }

  // The message and status texts of the two builds' tables.
  void messageTexts_data() {
    // These rows check the text table itself, not a widget. The prefixes and suffixes are pieces
    // joined with values elsewhere, so their spaces are part of the expected text.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Texts() gives this build's table; each field is a narrow string decoded by Utf8 when its row
    // is added.
    const TextSet& t = Texts();
    struct Row {
      const char* what;
      const char* text;
      const char* english;
      const char* portuguese;
    };
    // The page and run texts hold printf-style %u and %s slots, while setupDpi holds a %1 slot;
    // the raw templates are compared, with the slots unfilled.
    const Row rows[] = {
        {"error caption", t.errorCaption, "Error", "Erro"},
        {"cannot open", t.failOpenFile, "Fail to open file for reading",
         "Não foi possível abrir o arquivo para a leitura"},
        {"too short", t.fileTooSmall, "File too small to contain data", "Arquivo muito pequeno para conter os dados"},
        {"read failed", t.errorReadingFile, "Error reading the file", "Erro na leitura do arquivo"},
        {"text STL", t.fileMustBeBinary, "The file must be binary", "O arquivo deve ser binário"},
        {"count and size", t.trianglesNotMatched, "Number of triangles not matched the file size",
         "Número de triângulos não bate com o tamanho do arquivo"},
        {"no buffer", t.outOfMemory, "Out of memory", "Memoria insuficiente"},
        {"header prefix", t.headerPrefix, "Header: ", "Cabecalho: "},
        {"triangles prefix", t.trianglesPrefix, "Triangles: ", "Triangulos: "},
        {"max prefix", t.maxPrefix, "Max: ", "Maior: "},
        {"min prefix", t.minPrefix, "Min: ", "Menor: "},
        {"size prefix", t.sizePrefix, "Size: ", "Tamanho: "},
        {"zero scale", t.zeroScale, "The value of the scale should be different from 0",
         "O valor da escala deve ser diferente de 0"},
        {"relocate", t.relocateMemory, "Error relocate the memory", "Erro ao realocar a memória"},
        {"odd triangle", t.oddTriangle, "Warning - triangle: ", "Warning - triangulo: "},
        {"odd triangle height", t.oddTriangleHeight, " height: ", " altura: "},
        {"odd triangle cnt", t.oddTriangleCnt, " cnt: ", " cnt: "},
        {"odd triangle cntpos", t.oddTriangleCntpos, " cntpos: ", " cntpos: "},
        {"odd scan row", t.scanlineOdd, "Warning - Scanline-Fill is odd = ", "Warning - Scanline-Fill é Impar = "},
        {"resolution", t.resolutionBelowOne, "The resolution of the printer is less than 1",
         "A resolção da impressora é menor que 1"},
        {"page fit 1", t.pageTooSmall1,
         "The size of the object is larger than the print area.\nSize available for printing: x = ",
         "O tamanho do desenho é maior que a área de impressão.\nArea disponivel para impressão: x = "},
        {"page fit 2", t.pageTooSmall2, " y = ", " y = "},
        {"page fit 3", t.pageTooSmall3, "\nSize of object: x = ", "\nArea do desenho: x = "},
        {"page fit 4", t.pageTooSmall4, " y = ", " y = "},
        {"increment", t.incrementNotPositive, "The increment may not be less equals 0",
         "O incremento não pode ser menor igual a 0"},
        {"next slice caption", t.nextSliceCaption, "Next slice is outside the limit",
         "Proxima fatia está fora do limite"},
        {"next slice prompt", t.nextSlicePrompt, "Enter a value between 1 and ", "Digite um valor entre 1 e "},
        {"page title", t.pageTitle, "Slice %u", "Fatia %u"},
        {"empty page title", t.pageTitleEmpty, "Slice %u (empty)", "Fatia %u (em branco)"},
        {"printing", t.printingSlice, "Printing Slice ", "Imprimindo Fatia "},
        {"printing empty", t.printingEmpty, "\n(empty)", "\n(em branco)"},
        {"one segment", t.oneSegmentWarning, "Warning - lines = 1 layer ", "Warning - linhas = 1 layer "},
        {"seconds", t.secondsSuffix, " sec", " seg"},
        {"delay prefix", t.delayPrefix, "Delay ", "Delay "},
        {"continue", t.continueCaption, "Continue", "Continuar"},
        {"pause hint suffix", t.pauseHintSuffix, " the print process.", ""},
        {"end", t.endOfRun, "END", "FIM"},
        {"folder not writable", t.folderNotWritable,
         "The folder %s cannot be created or written; the page was not printed.",
         "Não foi possível criar ou gravar a pasta %s; a página não foi impressa."},
        {"pages saved in", t.pagesSavedIn, "The pages of this run are saved as PDF files in the folder\n%s",
         "As páginas desta impressão são salvas como arquivos PDF na pasta\n%s"},
        {"page not printed", t.pageNotPrinted, "Slice %u not printed\nContinue: try again",
         "Fatia %u não impressa\nContinuar: tentar de novo"},
        {"setup title", t.setupTitle, "Printer Setup", "Configurar Impressora"},
        {"setup printer", t.setupPrinter, "Printer:", "Impressora:"},
        {"setup paper", t.setupPaper, "Paper:", "Papel:"},
        {"setup orientation", t.setupOrientation, "Orientation:", "Orientação:"},
        {"setup resolution", t.setupResolution, "Resolution:", "Resolução:"},
        {"setup portrait", t.setupPortrait, "Portrait", "Retrato"},
        {"setup landscape", t.setupLandscape, "Landscape", "Paisagem"},
        {"setup PDF files", t.setupPdfFiles, "PDF files", "Arquivos PDF"},
        {"setup dpi", t.setupDpi, "%1 dpi", "%1 dpi"},
    };
    // The text and the expected pair go through the same Utf8 decoding, so a row fails only if the
    // bytes differ.
    for (const Row& r : rows) QTest::newRow(r.what) << Utf8(r.text) << Pick(r.english, r.portuguese);
  }
  // A mismatch prints the row name, which points straight at the table field that changed.
  void messageTexts() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
  }

  // The layout values that differ between the builds (left, width).
  void layoutValues_data() {
    // Only controls whose left or width differ between the two builds are listed; controlPlaces
    // checks the shared geometry.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("width");
    struct Row {
      const char* name;
      int englishLeft, englishWidth, portugueseLeft, portugueseWidth;
    };
    // Each row gives the English left and width, then the Portuguese ones. Some lefts match while
    // the width differs, e.g. CheckBoxImprimir is 101 wide in English and 142 in Portuguese.
    const Row rows[] = {
        {"Label2", 463, 121, 463, 126},
        {"Label1", 638, 25, 638, 26},
        {"LabelPrimeiraFatia", 472, 21, 463, 38},
        {"LabelProximaFatia", 516, 23, 508, 38},
        {"LabelUltimaFatia", 562, 20, 556, 29},
        {"Label4", 599, 61, 599, 62},
        {"RadioButton2", 592, 100, 592, 97},
        {"ButtonIncFatia", 527, 18, 530, 18},
        {"CheckBoxImprimir", 468, 101, 468, 142},
    };
    // The row's values are picked once, at data time, for this build, so the test body compares
    // against a single pair.
    for (const Row& r : rows)
      QTest::newRow(r.name) << r.name << (kPortuguese ? r.portugueseLeft : r.englishLeft)
                            << (kPortuguese ? r.portugueseWidth : r.englishWidth);
  }
  void layoutValues() {
    QFETCH(QString, name);
    QFETCH(int, left);
    QFETCH(int, width);
    WindowFixture fx;
    // The lookup goes by object name, so each row name must match the widget's objectName exactly
    // or the QVERIFY fails.
    const QWidget* w = fx.form->findChild<QWidget*>(name);
    QVERIFY(w);
    // x() is measured within the widget's parent, the same frame as the window description's left
    // values.
    QCOMPARE(w->x(), left);
    // A label's width follows its caption in the shipped font (the caption
    // fit tests); the other controls keep theirs.
    if (!qobject_cast<const QLabel*>(w)) QCOMPARE(w->width(), width);
  }
};

// The test object is run through QTest::qExec with the program's arguments. The result is zero
// only when every test passes, and it is returned to the calling program.
int RunLanguageTests(int argc, char** argv) {
  LanguageTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "language_test.moc"
