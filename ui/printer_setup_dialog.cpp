/*
 * Runs a modal dialog for choosing printer, paper, orientation and resolution. Ask builds it from
 * the printer names and a callback that reports what a printer offers, and returns the choice only
 * when OK is pressed. The first printer entry stands for PDF files and carries empty data.
 * Whenever the printer changes, ShowOffer refills the paper and resolution boxes from the
 * callback, keeping the earlier paper and dpi where the new printer offers them. Chosen reads the
 * boxes back against the offer stored by the last ShowOffer.
 */
#include "ui/printer_setup_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "model/texts.h"

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// Naming and returning the object lets each member be created and named within its initializer.
template <typename T>
T* Named(T* object, const char* name) {
  object->setObjectName(QString::fromLatin1(name));
  return object;
}

}  // namespace

PrinterSetupDialog::PrinterSetupDialog(const QStringList& printers, PrinterOfferOf offerOf,
                                       const PrinterSetup& current, QWidget* parent)
    : QDialog(parent),
      offerOf_(std::move(offerOf)),
      printerBox_(Named(new QComboBox(this), "PrinterBox")),
      paperBox_(Named(new QComboBox(this), "PaperBox")),
      orientationBox_(Named(new QComboBox(this), "OrientationBox")),
      resolutionBox_(Named(new QComboBox(this), "ResolutionBox")) {
  const TextSet& t = Texts();
  setWindowTitle(Text(t.setupTitle));
  setObjectName(QStringLiteral("PrinterSetupDialog"));

  // Empty data marks the PDF entry, so Chosen gives an empty printer name for it.
  printerBox_->addItem(Text(t.setupPdfFiles), QString());
  for (const QString& name : printers) printerBox_->addItem(name, name);
  // A current printer that is not listed makes findData return -1, which selects the PDF entry.
  printerBox_->setCurrentIndex(std::max(0, printerBox_->findData(current.printer)));

  // The orientation is stored as an int in the item data; Chosen casts it back.
  orientationBox_->addItem(Text(t.setupPortrait), QVariant::fromValue(int(QPageLayout::Portrait)));
  orientationBox_->addItem(Text(t.setupLandscape), QVariant::fromValue(int(QPageLayout::Landscape)));
  orientationBox_->setCurrentIndex(current.orientation == QPageLayout::Landscape ? 1 : 0);

  ShowOffer(current.paper, current.dpi);
  // Chosen runs before the refill, so it still reads the paper and dpi shown for the previous
  // printer and carries them over.
  connect(printerBox_, &QComboBox::currentIndexChanged, this, [this] {
    const PrinterSetup before = Chosen();
    ShowOffer(before.paper, before.dpi);
  });

  auto* form = new QFormLayout;
  form->addRow(Text(t.setupPrinter), printerBox_);
  form->addRow(Text(t.setupPaper), paperBox_);
  form->addRow(Text(t.setupOrientation), orientationBox_);
  form->addRow(Text(t.setupResolution), resolutionBox_);
  // OK confirms the setup; nothing here prints.
  auto* buttons =
      Named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this), "SetupButtons");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

void PrinterSetupDialog::ShowOffer(const QPageSize& paper, int dpi) {
  // offer_ is replaced before the boxes are filled, because Chosen indexes into it by the paper
  // box's position.
  offer_ = offerOf_(printerBox_->currentData().toString());
  paperBox_->clear();
  int paperIndex = 0;
  for (qsizetype i = 0; i < offer_.papers.size(); ++i) {
    paperBox_->addItem(offer_.papers[i].name());
    // If no paper is equivalent, or the given paper is invalid, the first paper is selected.
    if (paper.isValid() && offer_.papers[i].isEquivalentTo(paper)) paperIndex = static_cast<int>(i);
  }
  paperBox_->setCurrentIndex(offer_.papers.isEmpty() ? -1 : paperIndex);

  resolutionBox_->clear();
  int dpiIndex = -1;
  for (qsizetype i = 0; i < offer_.resolutions.size(); ++i) {
    resolutionBox_->addItem(QString::fromUtf8(Texts().setupDpi).arg(offer_.resolutions[i]),
                            offer_.resolutions[i]);
    if (offer_.resolutions[i] == dpi) dpiIndex = static_cast<int>(i);
  }
  // Example: resolutions {300, 600} with dpi 1200 selects 300. An empty list selects nothing, and
  // Chosen then reads dpi 0 from the empty data.
  resolutionBox_->setCurrentIndex(dpiIndex >= 0 ? dpiIndex : (offer_.resolutions.isEmpty() ? -1 : 0));
  // A choice of one is shown but not offered.
  paperBox_->setEnabled(offer_.papers.size() > 1);
  resolutionBox_->setEnabled(offer_.resolutions.size() > 1);
}

PrinterSetup PrinterSetupDialog::Chosen() const {
  PrinterSetup setup;
  setup.printer = printerBox_->currentData().toString();
  const int paper = paperBox_->currentIndex();
  // The range check leaves the setup's default paper when the box has no selection (-1).
  if (paper >= 0 && paper < offer_.papers.size()) setup.paper = offer_.papers[paper];
  setup.orientation = static_cast<QPageLayout::Orientation>(orientationBox_->currentData().toInt());
  setup.dpi = resolutionBox_->currentData().toInt();
  return setup;
}

std::optional<PrinterSetup> PrinterSetupDialog::Ask(QWidget* parent, const QStringList& printers,
                                                    const PrinterOfferOf& offerOf,
                                                    const PrinterSetup& current) {
  PrinterSetupDialog dialog(printers, offerOf, current, parent);
  // Application modality blocks every window of the program, not just the parent, until the dialog
  // closes.
  dialog.setWindowModality(Qt::ApplicationModal);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Chosen();
}
