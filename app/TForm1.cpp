/*
 * Only the QMainWindow base is built here, with the given parent.
 */
#include "app/TForm1.h"

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {}
