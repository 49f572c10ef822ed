// Writing a generated table as tablebase files: for every index of the record's layout the
// value of the position behind it, White to move in .nbw and Black to move in .nbb (one file
// for symmetric records), split into parts where the record says so.
#pragma once

#include "tbgen/generate_tables.h"

// Entries take two bytes when the record says so or when `longDistances` (a distance past
// the 126 moves of a byte): the reader takes the width from the file's size. 1 when the
// files were written; 0 with a message in session->error otherwise.
int GenWriteTableFiles(GenSession* session, const GenTable* table, int longDistances);
