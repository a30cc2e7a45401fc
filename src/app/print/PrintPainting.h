#pragma once

class QPainter;
class QPrinter;

namespace zamo {

struct PrintJob;
struct PrintJobPage;

// What the printer and the print dialog's preview share: the sheet of a job
// set on a printer, and a page drawn on it.
namespace PrintPainting {

// The job's paper and orientation, the whole sheet printable; false when the
// printer refuses the size.
bool SetPage(QPrinter& printer, const PrintJob& job);
// The page's images and texts, `devicePerPoint` device pixels to a point.
// An image without pixels is drawn as a grey box where it would go.
void DrawPage(QPainter& painter, const PrintJobPage& page, double devicePerPoint);

}  // namespace PrintPainting

}  // namespace zamo
