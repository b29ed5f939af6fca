// Leaks on purpose: a GMime message and a GLib hash table made by this
// program's own functions and never released. Run under LeakSanitizer with
// the suppressions every test uses, both leaks must be reported (the
// suppressions hide one-time library set-up only, never what our code makes
// through those libraries).
#include <gmime/gmime.h>

extern "C" {
__attribute__((noinline)) void* LeakAGMimeMessage()
{
    GMimeMessage* message = g_mime_message_new(TRUE);
    g_mime_message_set_subject(message, "never released", nullptr);
    return message;
}

__attribute__((noinline)) void* LeakAGLibTable()
{
    GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(table, g_strdup("key"), g_strdup("value"));
    return table;
}
}

void* volatile kept;

int main()
{
    g_mime_init();
    LeakAGMimeMessage();
    LeakAGLibTable();
    // The objects are unreachable once the pointers are overwritten.
    kept = nullptr;
    g_mime_shutdown();
    return 0;
}
