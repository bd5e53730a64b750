// Scale and rotate the model in place.
#include "ui/Unit1.h"

// Filled in by its owner.
void TForm1::EscalaRotaciona(QObject*) {}
