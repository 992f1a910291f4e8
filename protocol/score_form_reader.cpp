// Reading a score form back into its fields and values.
#include "protocol/score_form_reader.h"

#include <array>
#include <charconv>
#include <limits>

namespace protocol {

namespace {

// Reads the whole text as one number of type Int, or gives nothing; for an unsigned Int a leading
// "-" is refused too.
template <typename Int>
std::optional<Int> decimal(const std::string& text) {
    // from_chars takes no "+" and no blanks, which is what the game writes.
    if (text.empty() || text.size() > formlimit::number) return std::nullopt;
    Int value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use and still reports success, so "12x"
    // would pass as 12 without the comparison of end.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The names writeScoreForm writes. A field added there must be added here too, or readScoreForm
// refuses the form as having an unknown field.
constexpr std::array<std::string_view, 19> fieldNames = {"f1", "f2", "f3", "f4", "f5", "f5b", "f6",
                                                         "f7", "f8", "f9", "fa", "fb", "fc",  "fd",
                                                         "fe", "ff", "fg", "fh", "fi"};

}  // namespace

// The pointer leads into `fields` and holds only as long as that vector is not changed.
const std::string* FormFields::find(std::string_view name) const {
    for (const auto& f : fields)
        if (f.name == name) return &f.value;
    return nullptr;
}

FormFields readFormFields(std::string_view body, const ScrambleKey& key) {
    FormFields out;
    std::size_t start = 0;
    // "<=" lets an empty last part be seen: an empty body or a trailing "&" gives a part without
    // "=" and so an error. After a normal last part, start is body.size() + 1 and the loop ends.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        std::string_view part = body.substr(start, end - start);
        // Only the first "=" divides name from value; a later one stays in the value, where
        // unscramble refuses it as not hexadecimal.
        std::size_t eq = part.find('=');
        if (eq == std::string_view::npos) {
            // The quoted part is cut to 40 characters, so a long body cannot swell the message.
            out.error = "'" + std::string(part.substr(0, 40)) + "' is no field (no '=')";
            return out;
        }
        FormField field{std::string(part.substr(0, eq)), {}};
        std::string_view value = part.substr(eq + 1);
        if (field.name == "f2") {
            field.value = std::string(value);
        } else {
            Unscrambled plain = unscramble(value, key);
            if (plain.error) {
                out.error = "field " + field.name +
                            (*plain.error == UnscrambleError::oddLength ? ": odd number of digits"
                                                                        : ": not hexadecimal");
                return out;
            }
            field.value = std::move(plain.text);
        }
        out.fields.push_back(std::move(field));
        start = end + 1;
    }
    return out;
}

ScoreFormReading readScoreForm(std::string_view body, const ScrambleKey& key) {
    ScoreFormReading r;
    // Checked before the body is split, so the size of the input bounds what the steps below
    // allocate.
    if (body.size() > formlimit::body) {
        r.error = "body longer than " + std::to_string(formlimit::body) + " bytes";
        return r;
    }
    FormFields fields = readFormFields(body, key);
    if (!fields.ok()) {
        r.error = fields.error;
        return r;
    }
    for (const auto& f : fields.fields) {
        bool known = false;
        for (auto n : fieldNames) known = known || f.name == n;
        if (!known) {
            r.error = "unknown field '" + f.name.substr(0, 16) + "'";
            return r;
        }
    }
    // Every name exactly once. The count alone does not tell: one field repeated in the place of
    // another makes nineteen too, and the missing one must not be looked up below.
    for (auto n : fieldNames) {
        int count = 0;
        for (const auto& f : fields.fields) count += f.name == n;
        // This is what lets the lambdas below dereference the result of find without a null check.
        if (count != 1) {
            r.error = "field " + std::string(n) + (count == 0 ? " is missing" : " is repeated");
            return r;
        }
    }
    ScoreForm form;
    // The first complaint only. Later fields are still read but do not replace it, so the message
    // names the earliest bad field in the order of the assignments below.
    std::string bad;
    auto text = [&](std::string_view name, std::size_t limit) {
        const std::string& v = *fields.find(name);
        if (v.size() > limit && bad.empty()) bad = "field " + std::string(name) + " is too long";
        return v;
    };
    auto i32 = [&](std::string_view name) {
        auto v = decimal<std::int32_t>(*fields.find(name));
        if (!v && bad.empty()) bad = "field " + std::string(name) + " is no 32-bit number";
        // The 0 only fills the gap: `bad` is set by then, and the form is dropped before it can be
        // returned.
        return v.value_or(0);
    };
    // Checksum and length run up to 4294967295, which i32 would refuse above 2147483647.
    auto u32 = [&](std::string_view name) {
        auto v = decimal<std::uint32_t>(*fields.find(name));
        if (!v && bad.empty()) bad = "field " + std::string(name) + " is no unsigned 32-bit number";
        return v.value_or(0);
    };
    form.userName = text("f1", formlimit::userName);
    form.gameId = i32("f2");
    form.password = text("f3", formlimit::password);
    form.score = i32("f4");
    form.gameTime = i32("f5");
    form.totalTime = i32("f5b");
    form.speed = i32("f6");
    form.system = text("f7", formlimit::system);
    form.checksum = u32("f8");
    form.length = u32("f9");
    // Room for the longest score text followed by the longest user name: 11 + 128 = 139
    // characters.
    form.scoreAndUser = text("fa", formlimit::number + formlimit::userName);
    form.lengthPlusScore = i32("fb");
    form.machineId = text("fc", formlimit::machineId);
    form.reservedNumber = i32("fd");
    // A braced list is evaluated left to right, so fe is the one reported when both are bad.
    form.checks = {i32("fe"), i32("ff")};
    form.reservedText1 = text("fg", formlimit::reservedText);
    form.reservedText2 = text("fh", formlimit::reservedText);
    form.reservedText3 = text("fi", formlimit::reservedText);
    if (!bad.empty()) {
        r.error = bad;
        return r;
    }
    // The only place that sets the form, so a reading holds either a form or an error, not both.
    r.form = std::move(form);
    return r;
}

}  // namespace protocol
