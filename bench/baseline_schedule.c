/* The payment schedule as a plain C program would write it: the same rows
 * from the same arithmetic, printed with printf.  It is the yardstick for
 * the schedule throughput benchmark.  printf rounds the exact binary value,
 * so a figure on a decimal tie may print one cent apart from homeloan;
 * that does not matter for timing.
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
    double payment;
    if (rate == 0.0)
        payment = (double)((long double)debt / months);
    else
        payment = (double)((long double)debt * rate / -expm1l(-(long double)months * log1pl(rate)));

    printf(
        "\nDate                Interest    Principal  Remaining Debt  "
        "Total Interest\n");
    printf(
        "---------------------------------------------------------------"
        "---------------\n");
    double total = 0.0;
    for (double i = 0.0; i < months; i += 1.0) {
        month += 1.0;
        if (month > 11.0) {
            month = 0.0;
            year += 1.0;
        }
        double interest = debt * rate;
        debt = debt + interest;
        total = total + interest;
        double principal = payment > debt ? debt - interest : payment - interest;
        debt = debt - payment;
        if (debt < 0.0)
            debt = 0.0;
        printf("%-10s %4.0f   %10.2f   %10.2f    %10.2f    %12.2f\n", month_name[(int)month], year,
               interest, principal, debt, total);
    }
    return 0;
}
