#pragma once

struct FaxPageImage;
class QPrinter;

// Prints the page on one sheet: at its own resolution (a 1728-pixel row at 204 dpi is 8.47
// inches wide, and a 98-dpi page as tall as its rows are on paper), shrunk to the printable
// area when larger, from its top left corner. A page of unknown resolution is taken as 200 dpi,
// the resolution of fax machines. False when the page is empty or the printer cannot print.
bool printFaxPage(const FaxPageImage& page, QPrinter& printer);
