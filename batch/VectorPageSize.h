#pragma once

#include <QByteArray>
#include <QSize>

// QSvgGenerator gives the page's size in millimetres to a few places and QPdfWriter in whole points,
// so a picture asked for at 333x777 pixels would show at 334x778. These set the size exactly in the
// bytes they wrote. Bytes that do not hold what is looked for are returned as they are.

// `svg` with the root element's width and height set to `sizePx`, in pixels.
QByteArray WithSvgSizeInPixels(QByteArray svg, QSize sizePx);

// `pdf`, one page that QPdfWriter drew at 96 pixels an inch, with its MediaBox `sizePx` at 96 pixels
// an inch (three quarters of a point a pixel), the drawing where it was. Every byte stays where it
// was, so the cross-reference table stays right.
QByteArray WithPdfPageInPixels(QByteArray pdf, QSize sizePx);
