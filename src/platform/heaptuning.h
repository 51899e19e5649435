#pragma once

// How the process's heap treats large buffers.
namespace HeapTuning {

// A file's cover passes through several buffers of a few hundred KB at
// once (the tag read, the picture, the row written). By default the C
// library maps such buffers one by one and gives the top of the heap back
// to the system as soon as they are freed, so every file touches fresh
// pages again. From this call on, buffers up to a few MB come from the
// heap, and up to a few MB freed at its top stay for the next ones.
// Called once at the start of the program, before any window exists.
void keepFreedMemoryForReuse();

} // namespace HeapTuning
