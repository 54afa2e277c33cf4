#include "loan.h"

#include <cmath>

#include "loan_forms.h"

namespace homeloan {

using namespace forms;  // NOLINT(google-build-using-namespace): the kernel's own forms

// ---- The interface -------------------------------------------------------------

Loan LoanOf(const ParamSet& params, const RunState& run) {
    Loan loan;
    for (int s = 0; s < kAmountSlots; ++s)
        loan.given[s] = params.Value[s];
    loan.given[kInterest] = run.MonthYield;
    loan.computed = run.Computed;
    loan.amount = {params.Value[kAmount], 0.0};
    loan.rate = {run.MonthYield, 0.0};
    loan.months = {params.Value[kMonths], 0.0};
    loan.payment = {params.Value[kPayment], 0.0};
    switch (run.Computed) {
    case kAmount:
        loan.amount = run.Exact;
        break;
    case kInterest:
        loan.rate = run.Exact;
        break;
    case kMonths:
        loan.months = run.Exact;
        loan.by_payment = true;
        break;
    case kPayment:
        loan.payment = run.Exact;
        break;
    default:
        break;
    }
    loan.growth = Log1p(loan.rate);
    loan.expm1_term = Expm1(Mul(loan.months, loan.growth.hi > 0 ? Neg(loan.growth) : loan.growth));
    return loan;
}

namespace {

// A figure below 2^-1000 may have lost digits, or all of them, to
// underflow: it is never taken as exact unless its formula makes it so.
Approx ToApprox(const Val<DD>& v) { return {v.x, v.exact ? 0.0 : v.mag * Eps<DD>() + 0x1p-1000}; }

}  // namespace

Approx Debt(const Loan& loan, double k) { return ToApprox(DebtT(Fast(loan), k)); }
Approx Principal(const Loan& loan, double k) { return ToApprox(PrincipalT(Fast(loan), k)); }
Approx Total(const Loan& loan, double k) { return ToApprox(TotalT(Fast(loan), k)); }

Approx Discount(const Loan& loan) {
    // A computed rate carries an error of its own, which 1 + r magnifies
    // near -100 %.
    const DD q = Add(loan.rate, 1.0);
    const DD b = Div(DD{1.0, 0.0}, q);
    return {b, std::fabs(b.hi) * 0x1p-100 * (1 + std::fabs(loan.rate.hi / q.hi))};
}

}  // namespace homeloan
