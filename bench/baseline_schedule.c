/* The payment schedule as a plain C program would write it: the same rows
 * of the same exact loan, each month's debt and principal from the closed
 * forms in long double, printed with printf.  It is the yardstick for the
 * schedule throughput benchmark.  printf rounds the exact binary value, so
 * a figure on a decimal tie may print one cent apart from homeloan; that
 * does not matter for timing.
 *
 * Usage: baseline_schedule AMOUNT INTEREST MONTHS START_MONTH START_YEAR
 * START_MONTH is 0 for January to 11 for December.  The payment is
 * computed, as homeloan computes it when a file gives the other three.
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

static const char* const month_name[12] = {"January",   "February", "March",    "April",
                                           "May",       "June",     "July",     "August",
                                           "September", "October",  "November", "December"};

int main(int argc, char* argv[]) {
    if (argc != 6) {
        fprintf(stderr, "usage: %s AMOUNT INTEREST MONTHS START_MONTH START_YEAR\n", argv[0]);
        return 2;
    }
    double debt = strtod(argv[1], NULL);
    double rate = strtod(argv[2], NULL) / 100.0 / 12.0;
    double months = strtod(argv[3], NULL);
    double month = strtod(argv[4], NULL);
    double year = strtod(argv[5], NULL);

    /* Same formula and precision as the program's payment solver. */
    long double r = rate;
    long double n = months;
    long double u = log1pl(r);
    long double payment = rate == 0.0 ? debt / n : debt * r / -expm1l(-n * u);

    printf(
        "\nDate                Interest    Principal  Remaining Debt  "
        "Total Interest\n");
    printf(
        "---------------------------------------------------------------"
        "---------------\n");
    /* The debt after k payments is P (1 - (1 + r)^-(n - k)) / r, and the
     * principal of payment k is P (1 + r)^-(n - k + 1); a fractional term
     * ends with a payment of what is left. */
    long double owed = debt;
    long double total = 0.0L;
    for (double i = 0.0; i < months; i += 1.0) {
        month += 1.0;
        if (month > 11.0) {
            month = 0.0;
            year += 1.0;
        }
        long double left = n - i - 1.0L;
        long double interest = owed * r;
        long double principal;
        long double after;
        if (left < 0.0L) {
            principal = owed;
            after = 0.0L;
        } else if (rate == 0.0) {
            principal = payment;
            after = payment * left;
        } else {
            principal = payment * expl(-(left + 1.0L) * u);
            after = payment * -expm1l(-left * u) / r;
        }
        total += interest;
        owed = after;
        printf("%-10s %4.0f   %10.2f   %10.2f    %10.2f    %12.2f\n", month_name[(int)month], year,
               (double)interest, (double)principal, (double)after, (double)total);
    }
    return 0;
}
