#pragma once

#include <QByteArray>

class QImage;

// A PNG of an opaque image, as 8-bit RGB without alpha, which every viewer opens. Written for speed
// on a chart: no row filter, zlib's fastest level, and the rows deflated in two halves on two
// threads, joined into one stream as parallel gzip tools do. On a chart of flat colours and thin
// lines the file is about the size a default PNG writer gives. Throws std::runtime_error when the
// encoder's memory cannot be had.
QByteArray EncodeChartPng(const QImage& image);
