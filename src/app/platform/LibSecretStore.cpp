/*
 * Keeps one password item per provider name through libsecret's synchronous calls. Lookup, Store
 * and Clear each copy their string views into std::string first, because the C functions need
 * null-terminated text. Each then hands its GError to ThrowIfFailed before using the result, so a
 * failing service becomes an exception and is not mistaken for a missing key.
 */
#include "app/platform/LibSecretStore.h"

#include <libsecret/secret.h>

namespace zamo {
namespace {

const SecretSchema* Schema() {
    // The entry with a null name ends the attribute list.
    static const SecretSchema schema = {
        "org.zamo.AiKey",
        SECRET_SCHEMA_NONE,
        {{"provider", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

// Throws for a set error; the message names the operation, never the secret.
void ThrowIfFailed(GError* error, std::string_view operation) {
    if (!error) return;
    std::string message = "The secret store could not " + std::string(operation) + ": " +
                          (error->message ? error->message : "unknown error");
    // The message already holds a copy of the error text, so the error can be freed before the
    // throw and does not leak.
    g_error_free(error);
    throw SecretStoreUnavailableError(message);
}

}  // namespace

std::optional<std::string> LibSecretStore::Lookup(std::string_view name) {
    GError* error = nullptr;
    const std::string provider(name);
    gchar* secret = secret_password_lookup_sync(Schema(), nullptr, &error, "provider", provider.c_str(), nullptr);
    ThrowIfFailed(error, "read a key");
    // Null without an error means that no item matches, which is a normal answer and not a
    // failure.
    if (!secret) return std::nullopt;
    std::string value(secret);
    // The buffer belongs to libsecret and must go back through its own free function; the caller
    // gets the copy.
    secret_password_free(secret);
    return value;
}

void LibSecretStore::Store(std::string_view name, std::string_view label, std::string_view secret) {
    GError* error = nullptr;
    const std::string provider(name), title(label), value(secret);
    const gboolean stored =
        secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, title.c_str(), value.c_str(), nullptr, &error,
                                   "provider", provider.c_str(), nullptr);
    ThrowIfFailed(error, "store a key");
    if (!stored) throw SecretStoreUnavailableError("The secret store could not store a key.");
}

void LibSecretStore::Clear(std::string_view name) {
    GError* error = nullptr;
    const std::string provider(name);
    // The result is ignored: false without an error means nothing matched, so clearing an absent
    // name succeeds.
    secret_password_clear_sync(Schema(), nullptr, &error, "provider", provider.c_str(), nullptr);
    ThrowIfFailed(error, "remove a key");
}

}  // namespace zamo
