// The check that the DXF fuzz target makes on every input and the found-input tests make on
// every kept input: a drawing the reader accepts is written, and the written text reads back
// with no fewer entities.
#pragma once

#include <string>

// Empty when the bytes are refused, or accepted and written back sound; otherwise what went
// wrong.
std::string CheckDxfRoundTrip(const std::string& bytes);
