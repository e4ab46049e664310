#pragma once
// The links the program sets between its areas before it starts: where a lower area opens a
// window of a higher one. The tests of the whole program set the same links.
void LigaGanchosPrograma();
