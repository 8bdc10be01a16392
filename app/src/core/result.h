#pragma once

#include <QString>
#include <optional>
#include <utility>

// The outcome of a call that can fail and whose caller decides what the user sees: a value, or
// the error's text. Used where the panel client reports failures instead of swallowing them.
template <class T> struct Result {
    std::optional<T> value;
    QString error;

    static Result ok(T v) { return Result{std::move(v), {}}; }
    static Result fail(QString e) { return Result{std::nullopt, std::move(e)}; }
    bool isOk() const { return value.has_value(); }
};
