#pragma once

namespace zamo {

// Sets exiv2 up once for the whole process, before any use of it on any
// thread: its XMP toolkit behind a lock, its log muted (it would print
// warnings about damaged files).
void InitialiseExiv2();

}  // namespace zamo
