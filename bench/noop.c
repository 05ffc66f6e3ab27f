/* What any static program pays to start and end: the floor a run of mixcalc is measured against. */
int main(void) { return 0; }
