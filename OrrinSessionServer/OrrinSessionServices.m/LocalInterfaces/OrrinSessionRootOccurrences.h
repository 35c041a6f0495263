// The root occurrences that the session's providers keep for the model
// shown: each one holds the model's whole occurrence tree, and with it the
// model's objects and its store, for as long as the providers list it.
#pragma once

// Tells the private root-occurrence provider in force that no root
// occurrence is kept any longer: its lists become empty, and what only they
// held is let go. Nothing happens when no provider is declared.
void OrrinSessionForgetRootOccurrences();
