/* A stand-in for one ggml library: loading it logs its name, so tests see the
   order in which the segmentation runner preloads them. */
#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void announce(void) {
    const char* path = getenv("ZAMO_VISP_LOG");
    FILE* f = path ? fopen(path, "a") : NULL;
    if (!f) return;
    fprintf(f, "load %s\n", GGML_NAME);
    fclose(f);
}
