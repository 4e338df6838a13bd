// Question variables: the setters that put the asked part of a wh-question
// into a phrase as a formal variable, and the readers that find it again.
// Each operation gives at most one result; nullopt where no rule applies.
#pragma once

#include <optional>
#include <string>

#include "grammar/sentence_term.h"
#include "platform_layer/core/function_ref.h"

namespace velmor::grammar {

// "when" (type "t") and "where" (type "p") questions: n -> f("Advm");
// a(ml(Or, C)) -> fa("Advm", ml(Or, ll("", fa("Advm1", f("Advm2"), type), C)));
// formal adverbials give nullopt.
std::optional<adv_m> set_am(const symbol& type, const adv_m& advm);

// What-do questions. N is `name`, or "Predp" when it is empty: n -> f(N);
// one verb phrase p(vp(ml(0, ll("", vp(V, O, A, I, M), n)))) ->
// fp(N, vp(ml(0, ll("", vp(n, O, A, I, M), n)))); anything else nullopt.
std::optional<predp> set_predp(const std::string& name, const predp& p);

// How-many/much questions. N is `name`, or "Determ" when it is empty:
// n -> f(N); d(ml(Or, C)) -> fd(N, ml(Or, ll("", f("Determ1"), C)));
// formal determiners give nullopt.
std::optional<determ> set_det(const std::string& name, const determ& d);

// `name` with its first character in lower case; nullopt for "".
std::optional<std::string> varname_str(const std::string& name);

// The question word back from the variable's name: f(Name) and fp(Name, _)
// / fd(Name, _) give varname_str(Name); plain phrases give nullopt.
std::optional<std::string> take_pp_var(const predp& p);
std::optional<std::string> take_do_var(const dirobj& d);
std::optional<std::string> take_det_var(const determ& d);

// The variable name of a formal determiner f(Name) / fd(Name, _), unchanged.
std::optional<std::string> take_det_var2(const determ& d);

// The variable of an amount question (kinds "sa", "doa", "ioa"): the name
// of the first formal determiner among the noun phrases n(Det, Noun, Rel)
// of the part the kind asks about. Only that part is searched.
std::optional<std::string> take_det_var1(const symbol& kind, const sent& x);

// Each simple noun phrase of the part of `x` that an amount or which
// question of `kind` asks about, in order, until `visit` returns true: "sa"
// and "sd" the subject (the direct object when the verb is passive,
// chk_p_v), "doa" and "dod" the direct object (the subject when passive),
// "ioa" and "iod" the indirect objects.
bool each_asked_nounp1(const symbol& kind, const sent& x, FunctionRef<bool(const nounp1&)> visit);

}  // namespace velmor::grammar
