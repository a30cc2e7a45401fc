/* A stand-in for the segmentation library: its seven entry points, behaving
   as ZAMO_VISP_MODE says and logging the arguments it gets to the file
   ZAMO_VISP_LOG, so tests check the call contract. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
    /* The stride counts bytes per row: the tests expect 3072 for an input 1024 pixels wide at
       three bytes each. */
    int32_t width, height, stride, format;
    uint8_t* data;
} view_t;
typedef struct {
    void* handle;
} image_t;

static const char* last_error = NULL;
/* Only the addresses matter. They serve as handles, and the log shows 1 when a caller passes the
   right one back. */
static int device_token, model_token;

static int mode(const char* name) {
    /* Read afresh on each call, so a test can change the behaviour of a library that is already
       loaded. */
    const char* m = getenv("ZAMO_VISP_MODE");
    return m && strcmp(m, name) == 0;
}

static void say(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
#include <stdarg.h>
static void say(const char* fmt, ...) {
    const char* path = getenv("ZAMO_VISP_LOG");
    /* Opening in append mode and closing after each line keeps the entries in call order, also
       with those the ggml stubs write to the same file. */
    FILE* f = path ? fopen(path, "a") : NULL;
    if (!f) return;
    va_list args;
    va_start(args, fmt);
    vfprintf(f, fmt, args);
    va_end(args);
    fputc('\n', f);
    fclose(f);
}

const char* visp_get_last_error(void) { return last_error; }

void visp_image_destroy(image_t image) {
    say("image_destroy");
    free(image.handle);
}

int32_t visp_device_init(int32_t zero, void** device) {
    say("device_init %d", zero);
    if (mode("fail_device")) {
        last_error = "stub: no device here";
        return 0;
    }
    *device = &device_token;
    return 1;
}

void visp_device_destroy(void* device) { say("device_destroy %d", device == &device_token); }

int32_t visp_model_load(const char* path, void* device, int32_t zero, void** model) {
    say("model_load %s %d %d", path, device == &device_token, zero);
    if (mode("fail_model")) return 0;
    *model = &model_token;
    return 1;
}

#ifndef OMIT_MODEL_DESTROY
/* Defining OMIT_MODEL_DESTROY builds a library that lacks just this entry point. */
void visp_model_destroy(void* model) { say("model_destroy %d", model == &model_token); }
#endif

int32_t visp_model_compute(void* model, int32_t zero, const view_t* inputs, int32_t count, const int32_t* prompt,
                           int32_t n, view_t* out, image_t* image) {
    char text[128];
    int used = snprintf(text, sizeof text, "compute %d %d %d %d", model == &model_token, zero, count, n);
    /* Stopping at 100 characters leaves room for one more number: at most 99 + 12 = 111 of the 128
       bytes are used. */
    for (int32_t i = 0; i < n && used < 100; ++i) used += snprintf(text + used, sizeof text - (size_t)used, " %d", prompt[i]);
    say("%s view %d %d %d %d first %d,%d,%d", text, inputs[0].width, inputs[0].height, inputs[0].stride,
        inputs[0].format, inputs[0].data[0], inputs[0].data[1], inputs[0].data[2]);
    if (mode("fail_compute")) {
        /* With no text to report, the runner has to supply its own failure message, which the
           tests check. */
        last_error = NULL;
        return 0;
    }
    const int small = mode("size256");
    const int32_t w = small ? 256 : inputs[0].width, h = small ? 256 : inputs[0].height;
    const int rgba = mode("format0");
    const int channels = rgba ? 4 : 1;
    /* Zeroed memory leaves the first three bytes of each RGBA pixel at 0, so a reader that takes
       the wrong channel finds no object. */
    uint8_t* data = calloc((size_t)w * (size_t)h * (size_t)channels, 1);
    /* The object is the left half, and the top row is faint (not above 128). */
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) data[((size_t)y * (size_t)w + (size_t)x) * (size_t)channels + (size_t)(channels - 1)] = y == 0 ? 128 : (x < w / 2 ? 200 : 10);
    out->width = w;
    out->height = h;
    out->stride = w * channels;
    /* Mode format7 changes only the label; the data is still one byte per pixel. */
    out->format = mode("format7") ? 7 : (rgba ? 0 : 4);
    out->data = data;
    /* The handle owns the buffer that out->data points to, so the mask must be read before
       visp_image_destroy frees it. */
    image->handle = data;
    return 1;
}
