/* The least a run of homeloan must do: start, print the banner and end.
 * The start-up benchmark measures homeloan against this. */
#include <stdio.h>

int main(void) {
    fputs("Homeloan parameter calculation program version 1.10\n\n", stdout);
    return 0;
}
