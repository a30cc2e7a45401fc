/* The C interface between Zamo and its plugin modules.
 *
 * A plugin is a shared object exporting one function, zamo_plugin_entry. The
 * host calls it once after loading the module; it returns a table of plugin
 * classes, each with its constructor, destructor and the function tables of
 * the contracts it implements. No C++ type and no exception crosses this
 * interface: every plugin function returns a ZamoStatus and reports its
 * message through ZamoHostApi.set_error. Texts are UTF-8; JSON values cross
 * as text. Strings a plugin returns are copied by the host at once; buffers
 * a plugin hands back are written into storage the host allocates.
 *
 * Build plugins with -fvisibility=hidden -fno-gnu-unique so that they can be
 * unloaded; stop any thread of your own in the module's shutdown function.
 */
#ifndef ZAMO_PLUGIN_H
#define ZAMO_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZAMO_PLUGIN_ABI 1

typedef int32_t ZamoStatus;
/* The call did what it was asked. */
#define ZAMO_OK 0
/* A failure whose message is meant for the user as it is. */
#define ZAMO_ERR_USER 1
/* Any other failure; the host names the plugin in front of the message. */
#define ZAMO_ERR_INTERNAL 2

/* Contract bits of ZamoPluginClass.contracts. When a class sets several, the
 * host registers it under the first of this order only. */
#define ZAMO_CONTRACT_FILTER 0x01u
#define ZAMO_CONTRACT_IO 0x02u
#define ZAMO_CONTRACT_AI 0x04u
#define ZAMO_CONTRACT_TOOL 0x08u
#define ZAMO_CONTRACT_MENU 0x10u
#define ZAMO_CONTRACT_OVERLAY 0x20u
#define ZAMO_CONTRACT_PANEL 0x40u

/* Opaque host objects. */
typedef struct ZamoHost ZamoHost;     /* the host as seen by one module */
typedef struct ZamoCall ZamoCall;     /* one call into the plugin: its error and its results */
typedef struct ZamoEngine ZamoEngine; /* the document a tool works on, valid for one pointer event */
typedef struct ZamoCanvas ZamoCanvas; /* an overlay's drawing surface, valid for one draw */

typedef void (*ZamoEventHandler)(void* user, const char* name, const char* payload_json, size_t payload_len);
typedef ZamoStatus (*ZamoActionFunction)(void* user, ZamoCall* call);

/* What the host offers a module; handed to zamo_plugin_entry and valid until
 * the module is unloaded. Pass self as the first argument. */
typedef struct ZamoHostApi {
    uint32_t struct_size;
    uint32_t abi;
    ZamoHost* self;
    /* The message of a failing call. */
    void (*set_error)(ZamoCall* call, const char* utf8, size_t len);
    /* Storage for a call's pixel result of size bytes (filters, AI plugins,
     * importers); the host keeps it. NULL when the host refuses the size. */
    uint8_t* (*alloc_result)(ZamoCall* call, uint64_t size);
    /* An importer's image size, before alloc_result. */
    void (*set_image_size)(ZamoCall* call, uint32_t width, uint32_t height);
    /* One entry of a menu contributor's list. */
    void (*add_menu_item)(ZamoCall* call, const char* menu, const char* command_id, const char* label,
                          const char* shortcut);
    /* One row of a panel. */
    void (*add_panel_row)(ZamoCall* call, const char* label, const char* value);
    /* A line of the plugin log. */
    void (*log)(ZamoHost* self, const char* utf8, size_t len);
    /* Events of the editor ("layer_added", "undo", ...), delivered on the
     * publisher's thread. 0 when refused, else a handle for unsubscribe. The
     * host ends every subscription of a module before unloading it. */
    uint64_t (*subscribe)(ZamoHost* self, const char* name, ZamoEventHandler handler, void* user);
    void (*unsubscribe)(ZamoHost* self, uint64_t handle);
    /* The action a menu entry or shortcut runs under command_id; refused
     * (ZAMO_ERR_USER) for a blank or taken id. Removed at unload. */
    ZamoStatus (*register_action)(ZamoHost* self, const char* command_id, ZamoActionFunction action, void* user);
} ZamoHostApi;

/* The document of a tool's pointer event. Every function checks its
 * arguments (finite coordinates within reach of the canvas, a colour of four
 * bytes) and returns ZAMO_ERR_USER with nothing changed otherwise; each
 * drawing is one undo step. */
typedef struct ZamoEngineApi {
    uint32_t struct_size;
    ZamoStatus (*canvas_size)(ZamoEngine* engine, uint32_t* width, uint32_t* height);
    ZamoStatus (*draw_rect)(ZamoEngine* engine, float x1, float y1, float x2, float y2, const uint8_t rgba[4],
                            int32_t fill, float thickness);
    ZamoStatus (*draw_line)(ZamoEngine* engine, float x1, float y1, float x2, float y2, const uint8_t rgba[4],
                            float thickness);
} ZamoEngineApi;

typedef struct ZamoToolContext {
    uint32_t struct_size;
    const ZamoEngineApi* engine_api;
    ZamoEngine* engine;
    float x, y;                  /* document pixels */
    float pressure;              /* above 0; a pointer without pressure gives 1 */
    int32_t shift;               /* Shift held */
    const char* parameters_json; /* NULL without parameters */
} ZamoToolContext;

#define ZAMO_POINTER_DOWN 0
#define ZAMO_POINTER_MOVE 1
#define ZAMO_POINTER_UP 2

/* Colours are R, G, B[, A] bytes (color_len 3 or 4); coordinates in document pixels. */
typedef struct ZamoCanvasApi {
    uint32_t struct_size;
    ZamoStatus (*fill_rectangle)(ZamoCanvas* canvas, double x, double y, double width, double height,
                                 const uint8_t* color, size_t color_len);
    ZamoStatus (*draw_line)(ZamoCanvas* canvas, double x1, double y1, double x2, double y2, const uint8_t* color,
                            size_t color_len, double thickness);
    ZamoStatus (*draw_ellipse)(ZamoCanvas* canvas, double cx, double cy, double rx, double ry, const uint8_t* color,
                               size_t color_len, double thickness, int32_t filled);
    ZamoStatus (*draw_text)(ZamoCanvas* canvas, double x, double y, const char* text, const uint8_t* color,
                            size_t color_len);
} ZamoCanvasApi;

typedef struct ZamoOverlayContext {
    uint32_t struct_size;
    const ZamoCanvasApi* canvas_api;
    ZamoCanvas* canvas;
    uint32_t canvas_width, canvas_height;
    double zoom;
} ZamoOverlayContext;

/* Text getters return a string the host copies at once (NULL reads as ""). */
typedef const char* (*ZamoTextFunction)(void* self);

/* apply: the result, of exactly size bytes, goes into alloc_result; the input
 * is read-only and valid for the call. A filter may run in a helper process. */
typedef struct ZamoFilterV1 {
    ZamoTextFunction id, label;
    ZamoStatus (*apply)(void* self, ZamoCall* call, const uint8_t* rgba, uint64_t size, uint32_t width, uint32_t height,
                        const char* parameters_json);
} ZamoFilterV1;

/* extensions: comma-separated, without dots. import: set_image_size, then
 * fill alloc_result (width x height x 4 bytes, straight RGBA). */
typedef struct ZamoIoV1 {
    ZamoTextFunction id, extensions;
    ZamoStatus (*import_file)(void* self, ZamoCall* call, const char* path);
    ZamoStatus (*export_file)(void* self, ZamoCall* call, const uint8_t* rgba, uint64_t size, uint32_t width,
                              uint32_t height, const char* path, const char* settings);
} ZamoIoV1;

/* run: ZAMO_OK without alloc_result means "no change". */
typedef struct ZamoAiV1 {
    ZamoTextFunction id, label;
    ZamoStatus (*run)(void* self, ZamoCall* call, const char* prompt, const uint8_t* rgba, uint64_t size,
                      uint32_t width, uint32_t height, const char* parameters_json);
} ZamoAiV1;

typedef struct ZamoToolV1 {
    ZamoTextFunction id, label, icon;
    /* phase: ZAMO_POINTER_DOWN, _MOVE or _UP; pressed: a press is held (move only). */
    ZamoStatus (*pointer)(void* self, ZamoCall* call, int32_t phase, const ZamoToolContext* context, int32_t pressed);
} ZamoToolV1;

/* items: add_menu_item once per entry. */
typedef struct ZamoMenuV1 {
    ZamoStatus (*items)(void* self, ZamoCall* call);
} ZamoMenuV1;

typedef struct ZamoOverlayV1 {
    ZamoTextFunction id;
    ZamoStatus (*draw)(void* self, ZamoCall* call, const ZamoOverlayContext* context);
} ZamoOverlayV1;

/* rows: add_panel_row once per row. */
typedef struct ZamoPanelV1 {
    ZamoTextFunction id, title;
    ZamoStatus (*rows)(void* self, ZamoCall* call);
} ZamoPanelV1;

typedef struct ZamoPluginClass {
    uint32_t struct_size;
    const char* type_name;
    uint32_t contracts;
    /* NULL when the instance cannot be made; the class is then skipped. */
    void* (*create)(void);
    void (*destroy)(void* self);
    const ZamoFilterV1* filter;
    const ZamoIoV1* io;
    const ZamoAiV1* ai;
    const ZamoToolV1* tool;
    const ZamoMenuV1* menu;
    const ZamoOverlayV1* overlay;
    const ZamoPanelV1* panel;
} ZamoPluginClass;

typedef struct ZamoPluginModule {
    uint32_t struct_size;
    uint32_t abi;
    uint32_t class_count;
    const ZamoPluginClass* classes;
    /* Called before the module is unloaded, after its last instance is gone; may be NULL. */
    void (*shutdown)(void);
} ZamoPluginModule;

#define ZAMO_PLUGIN_ENTRY_NAME "zamo_plugin_entry"
typedef const ZamoPluginModule* (*ZamoPluginEntry)(uint32_t host_abi, const ZamoHostApi* host);

#ifdef __cplusplus
}
#endif

#endif
