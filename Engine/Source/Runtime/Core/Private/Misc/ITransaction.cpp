/*
 * Defines the transaction globals, which start as null and false.
 */
#include "Misc/ITransaction.h"

ITransaction* GUndo = nullptr;
bool GIsTransacting = false;
