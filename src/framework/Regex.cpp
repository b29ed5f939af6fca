#include "framework/Regex.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace qv
{

namespace
{
// The JIT's own stack, grown up to 512 KB for deeply nested patterns (as Qt
// does); one per thread.
pcre2_match_context_16* matchContext()
{
    struct Context {
        pcre2_jit_stack_16* stack = pcre2_jit_stack_create_16(32 * 1024, 512 * 1024, nullptr);
        pcre2_match_context_16* context = pcre2_match_context_create_16(nullptr);
        Context() { pcre2_jit_stack_assign_16(context, nullptr, stack); }
        ~Context()
        {
            pcre2_match_context_free_16(context);
            pcre2_jit_stack_free_16(stack);
        }
    };
    thread_local Context c;
    return c.context;
}

pcre2_code_16* code(void* p) { return static_cast<pcre2_code_16*>(p); }
pcre2_match_data_16* data(void* p) { return static_cast<pcre2_match_data_16*>(p); }
} // namespace

Regex::Regex(const QString& pattern, bool caseSensitive, bool dotMatchesAll, Groups groups)
    : pattern_(pattern)
{
    uint32_t options = PCRE2_UTF;
    if (groups == Groups::DontCapture)
        options |= PCRE2_NO_AUTO_CAPTURE;
    if (!caseSensitive)
        options |= PCRE2_CASELESS;
    if (dotMatchesAll)
        options |= PCRE2_DOTALL;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code_16* c = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(pattern.utf16()), PCRE2_SIZE(pattern.size()),
        options, &errorCode, &errorOffset, nullptr);
    if (!c) {
        PCRE2_UCHAR16 buffer[256];
        const int n = pcre2_get_error_message_16(errorCode, buffer, 256);
        error_ = n > 0 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), n) : QStringLiteral("error");
        return;
    }
    // Without a JIT the interpreter runs.
    jit_ = pcre2_jit_compile_16(c, PCRE2_JIT_COMPLETE) == 0;
    code_ = c;
    data_ = pcre2_match_data_create_from_pattern_16(c, nullptr);
    static_assert(sizeof(PCRE2_SIZE) == sizeof(size_t) && PCRE2_UNSET == ~size_t(0));
    ovector_ = pcre2_get_ovector_pointer_16(data(data_));
}

Regex::~Regex()
{
    pcre2_match_data_free_16(data(data_));
    pcre2_code_free_16(code(code_));
}

int Regex::requiredLastUnit() const
{
    if (!code_)
        return -1;
    uint32_t type = 0;
    if (pcre2_pattern_info_16(code(code_), PCRE2_INFO_LASTCODETYPE, &type) != 0 || type != 1)
        return -1;
    uint32_t unit = 0;
    if (pcre2_pattern_info_16(code(code_), PCRE2_INFO_LASTCODEUNIT, &unit) != 0)
        return -1;
    return static_cast<int>(unit);
}

bool Regex::match(QStringView subject, qsizetype offset) const
{
    last_ = -1;
    if (!code_ || offset < 0 || offset > subject.size())
        return false;
    // The caller checked the text for valid UTF-16 (the highlighter once per
    // line); the JIT's own entry skips the checks of the general one.
    // The engine refuses a null subject even when it is empty.
    static const char16_t none[1] = {};
    const auto subjectUnits = reinterpret_cast<PCRE2_SPTR16>(subject.utf16() ? subject.utf16() : none);
    const int rc = jit_ ? pcre2_jit_match_16(code(code_), subjectUnits, PCRE2_SIZE(subject.size()), PCRE2_SIZE(offset),
                       PCRE2_NO_UTF_CHECK, data(data_), matchContext())
                        : pcre2_match_16(code(code_), subjectUnits, PCRE2_SIZE(subject.size()), PCRE2_SIZE(offset),
                            PCRE2_NO_UTF_CHECK, data(data_), matchContext());
    if (rc <= 0)
        return false; // no match, or the engine's limits: no match
    last_ = rc - 1;
    return true;
}

} // namespace qv
