// The numeric fields' key filters and the colour panel.
#include "ui/Unit1.h"

// Filled in by its owner.
void TForm1::FiltroTeclas(QObject*, char&) {}
void TForm1::FiltroTeclasPositivas(QObject*, char&) {}
void TForm1::PanelCorClick(QObject*) {}
