#pragma once
// The JSON text of the middleware requests. Members are written in the order they were
// added (nlohmann::ordered_json), compact, strings in UTF-8 with the escapes \b \t \n \f \r
// \" \/ \\ and \u00XX for the other control characters; integers as written up to 15
// digits, other numbers in general notation with at most 15 significant digits (the
// middleware signs and checks this exact text, so it must not change).
#include <QByteArray>
#include <nlohmann/json_fwd.hpp>

QByteArray EscreveJSON(const nlohmann::ordered_json& valor);
