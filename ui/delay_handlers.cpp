// The delay between pages: timer, pause, cancel, seek and the delay field.
#include "ui/Unit1.h"

// Filled in by its owner.
void TForm1::Timer1Timer(QObject*) {}
void TForm1::ButtonPausarClick(QObject*) {}
void TForm1::ButtonCancelarClick(QObject*) {}
void TForm1::ProgressBar1MouseDown(QObject*, Qt::MouseButton, int, int) {}
void TForm1::EditDelayExit(QObject*) {}
